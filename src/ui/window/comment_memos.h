#pragma once
// The four comment boxes: the project comment (MemoComment) and the comment
// of the current result of each table (MemoCommentMeas, MemoCommentDecr,
// MemoCommentReg). An edit marks the project modified and is written to the
// comments file five seconds after the last keystroke, when the box loses
// the focus, or when a command needs the file current; every write is one
// undo step.
//
// Plugging it into the main window: construct it with the project store and
// the window's four QPlainTextEdit boxes; give it the current rows with
// SetCurrentRowSource (ResultTablesController::CurrentRow); hand it to the
// controller (SetCommentMemos); let WindowUndoClient's WritePendingComments
// and every caller that needs the comments file current (Save, Save as,
// Close, Delete, Read, the modified question) call WritePendingComments; run
// FillMemoComment after undo and redo.

#include "ui/tables/result_comment_view.h"

#include <QObject>

#include <array>
#include <functional>
#include <string>

class QPlainTextEdit;
class QTimer;

namespace quorvel {

struct ProjectStore;

inline constexpr int kCommentWriteDelayMs = 5000;
// Box numbers: the project comment, then the boxes of the result kinds by
// their table index (KindIndex).
inline constexpr int kProjectMemo = -1;

class CommentMemos : public QObject, public ResultCommentView {
    Q_OBJECT
public:
    CommentMemos(ProjectStore& store, QPlainTextEdit* project, QPlainTextEdit* meas,
                 QPlainTextEdit* decr, QPlainTextEdit* reg, QObject* parent = nullptr);

    // Current row (1-based) of the table of a kind.
    void SetCurrentRowSource(std::function<int(ResultKind kind)> currentRow) {
        currentRow_ = std::move(currentRow);
    }

    QPlainTextEdit* Memo(int which) const; // kProjectMemo or a kind
    QTimer* TimerWriteComment() const { return timer_; }
    // True while the program itself puts text into a box.
    bool CommentLoading() const { return loading_; }
    bool Changed(int which) const;

    // Handlers of the boxes' change and focus-out events.
    void onCommentEdited(int which);
    void onCommentLeft(int which);
    // Writes every changed comment now.
    void onWriteCommentTimer();
    // Writes the changed comments when a write is pending (the timer runs).
    void WritePendingComments() override;

    // Loads the project comment into its box.
    void FillMemoComment() override;
    // Shows the comment of the current result of kind (empty clears the box).
    void ShowResultComment(ResultKind kind, const std::string& text) override;
    // Empties all four boxes.
    void ClearAll() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CommentsFileSet() const;
    void Load(QPlainTextEdit* memo, const std::string& text);
    static int Slot(int which) { return which + 1; }

    ProjectStore& store_;
    std::array<QPlainTextEdit*, 4> memos_{}; // project, Meas, Decr, Reg
    std::array<bool, 4> changed_{};
    QTimer* timer_ = nullptr;
    bool loading_ = false;
    std::function<int(ResultKind)> currentRow_;
};

} // namespace quorvel
