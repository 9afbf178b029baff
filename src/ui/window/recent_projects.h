#pragma once
// The list of the last eight projects behind the "Last opened project..."
// menu: item 1 is the most recent. Paths compare exactly (letter case counts).

#include <array>
#include <string>

namespace quorvel {

inline constexpr int kRecentItemCount = 8;
using RecentItems = std::array<std::string, kRecentItemCount>;

class RecentProjectList {
public:
    // The stored entries, non-empty ones in key order, become items 1, 2, ...
    void Fill(const RecentItems& stored);
    // Moves path to item 1; items above its old place move down one. A new
    // path pushes the eighth item out.
    void Add(const std::string& path);
    // Removes path; the items below it move up and item 8 becomes empty.
    void Remove(const std::string& path);
    void Clear();

    const RecentItems& Items() const { return items_; }
    // "Clearing the list" is offered exactly when item 1 is set.
    bool CanClear() const { return !items_[0].empty(); }

private:
    // Index of the last item equal to path, or -1.
    int LastIndexOf(const std::string& path) const;

    RecentItems items_{};
};

} // namespace quorvel
