/*
 * Holds a fixed array of eight paths with no gaps between entries; Fill compacts the stored
 * entries, and Add and Remove shift items instead of leaving holes.
 */
#include "ui/window/recent_projects.h"

namespace quorvel {

void RecentProjectList::Fill(const RecentItems& stored) {
    items_ = {};
    int next = 0;
    for (const std::string& path : stored)
        if (!path.empty()) items_[next++] = path;
}

int RecentProjectList::LastIndexOf(const std::string& path) const {
    for (int i = kRecentItemCount - 1; i >= 0; --i)
        if (items_[i] == path) return i;
    return -1;
}

void RecentProjectList::Add(const std::string& path) {
    if (path.empty()) return;
    const int found = LastIndexOf(path);
    // Example: with items A, B, C, Add(C) finds index 2 and shifts items 0..1 down to 1..2, giving
    // C, A, B. An unknown path starts at index 7, so the last item drops out.
    const int from = found < 0 ? kRecentItemCount - 1 : found;
    for (int j = from; j >= 1; --j)
        items_[j] = items_[j - 1];
    items_[0] = path;
}

void RecentProjectList::Remove(const std::string& path) {
    if (path.empty()) return;
    const int found = LastIndexOf(path);
    if (found < 0) return;
    for (int j = found; j < kRecentItemCount - 1; ++j)
        items_[j] = items_[j + 1];
    items_[kRecentItemCount - 1].clear();
}

void RecentProjectList::Clear() {
    items_ = {};
}

} // namespace quorvel
