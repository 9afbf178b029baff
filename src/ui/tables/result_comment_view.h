#pragma once
// What the tables controller asks of the comment boxes: the controller shows
// the current result's comment and has pending edits written, without
// depending on the window that owns the boxes.

#include "core/result_kind.h"

#include <string>

namespace quorvel {

class ResultCommentView {
public:
    // Writes the changed comments when a write is pending.
    virtual void WritePendingComments() = 0;
    // Loads the project comment into its box.
    virtual void FillMemoComment() = 0;
    // Shows the comment of the current result of kind (empty clears the box).
    virtual void ShowResultComment(ResultKind kind, const std::string& text) = 0;
    // Empties all boxes.
    virtual void ClearAll() = 0;

protected:
    ~ResultCommentView() = default;
};

} // namespace quorvel
