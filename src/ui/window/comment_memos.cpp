/*
 * Keeps the four comment boxes and the project's comments file in step. An edit raises that box's
 * changed flag, marks the project modified and restarts a single-shot timer; the timeout, a
 * focus-out or WritePendingComments then commits every flagged box. Load and ClearAll raise
 * loading_ so the textChanged their own text fires is not taken for an edit. Box numbers run from
 * kProjectMemo (-1) to 2, and Slot shifts them to array slots 0 to 3.
 */
#include "ui/window/comment_memos.h"

#include "core/user_prompt.h"
#include "store/comments.h"
#include "store/project.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace quorvel {

namespace {

// The comments file keeps CR LF line ends; the boxes use bare line feeds.
QString BoxText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // Only carriage returns are dropped: "a\r\nb" becomes "a\nb", so no stray CR shows in the box.
    s.remove(QLatin1Char('\r'));
    return s;
}

// Raises a flag for the life of a scope.
class FlagRaised {
public:
    // The old value is kept and put back, not cleared to false, so a nested FlagRaised leaves an
    // outer one's flag up when it ends.
    explicit FlagRaised(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagRaised() { flag_ = old_; }
    FlagRaised(const FlagRaised&) = delete;
    FlagRaised& operator=(const FlagRaised&) = delete;

private:
    bool& flag_;
    bool old_;
};

} // namespace

CommentMemos::CommentMemos(ProjectStore& store, QPlainTextEdit* project, QPlainTextEdit* meas,
                           QPlainTextEdit* decr, QPlainTextEdit* reg, QObject* parent)
    : QObject(parent), store_(store), memos_{project, meas, decr, reg} {
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerWriteComment"));
    timer_->setSingleShot(true);
    timer_->setInterval(kCommentWriteDelayMs);
    connect(timer_, &QTimer::timeout, this, &CommentMemos::onWriteCommentTimer);
    // which runs -1, 0, 1, 2 over all four boxes; a null box gets neither connection nor filter,
    // and the other methods skip it too.
    for (int which = kProjectMemo; which <= 2; ++which) {
        QPlainTextEdit* memo = memos_[Slot(which)];
        if (!memo) continue;
        connect(memo, &QPlainTextEdit::textChanged, this,
                [this, which] { onCommentEdited(which); });
        memo->installEventFilter(this);
    }
}

QPlainTextEdit* CommentMemos::Memo(int which) const {
    return (which >= kProjectMemo && which <= 2) ? memos_[Slot(which)] : nullptr;
}

bool CommentMemos::Changed(int which) const {
    return (which >= kProjectMemo && which <= 2) && changed_[Slot(which)];
}

bool CommentMemos::CommentsFileSet() const {
    // The comments file belongs to an open project.
    return store_.Folder.IsSet() && store_.IsOpen();
}

void CommentMemos::onCommentEdited(int which) {
    try {
        // Text set by Load or ClearAll also fires textChanged; loading_ keeps that from counting
        // as an edit, and with no project open there is no file to write.
        if (!CommentsFileSet() || loading_) return;
        if (which < kProjectMemo || which > 2) return;
        changed_[Slot(which)] = true;
        // Restarting moves the write five seconds past each keystroke, so a burst of typing ends
        // in one write.
        timer_->stop();
        timer_->setInterval(kCommentWriteDelayMs);
        timer_->start();
        SetModified(store_);
    } catch (...) {
        ReportException("MainWindow", "onCommentEdited");
    }
}

void CommentMemos::onCommentLeft(int /*which*/) {
    // An idle timer means nothing is waiting, so leaving an unchanged box writes nothing.
    if (CommentsFileSet() && timer_->isActive()) onWriteCommentTimer();
}

void CommentMemos::WritePendingComments() {
    if (timer_->isActive()) onWriteCommentTimer();
}

void CommentMemos::onWriteCommentTimer() {
    try {
        // Stopped first: the undo step each write records asks for pending
        // comments again, and must find none.
        timer_->stop();
        if (!CommentsFileSet()) return;
        for (int which = kProjectMemo; which <= 2; ++which) {
            bool& changed = changed_[Slot(which)];
            QPlainTextEdit* memo = memos_[Slot(which)];
            if (!changed || !memo) continue;
            // The flag drops before the commit, so a commit that throws is not retried for this
            // box on the next write.
            changed = false;
            const std::string text = memo->toPlainText().toStdString();
            if (which == kProjectMemo) {
                CommitCommentEdit(store_, std::nullopt, 0, text);
            } else {
                const ResultKind kind = kResultKinds[which];
                // currentRow_ gives 1-based rows, so row 3 becomes index 2; with no row source row
                // is 0 and the index passed is -1.
                const int row = currentRow_ ? currentRow_(kind) : 0;
                // A table without results has no row to comment on: nothing
                // is written and no step recorded.
                CommitCommentEdit(store_, kind, row - 1, text);
            }
        }
    } catch (...) {
        ReportException("MainWindow", "onWriteCommentTimer");
    }
}

void CommentMemos::Load(QPlainTextEdit* memo, const std::string& text) {
    if (!memo) return;
    FlagRaised loading(loading_);
    memo->setPlainText(BoxText(text));
}

void CommentMemos::FillMemoComment() {
    try {
        Load(memos_[Slot(kProjectMemo)], ReadProjectComment(store_));
    } catch (...) {
        ReportException("MainWindow", "FillMemoComment");
    }
}

void CommentMemos::ShowResultComment(ResultKind kind, const std::string& text) {
    if (!IsValidKind(kind)) return;
    Load(memos_[Slot(KindIndex(kind))], text);
}

void CommentMemos::ClearAll() {
    FlagRaised loading(loading_);
    for (QPlainTextEdit* memo : memos_)
        if (memo) memo->clear();
}

bool CommentMemos::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (int which = kProjectMemo; which <= 2; ++which)
            if (watched == memos_[Slot(which)]) onCommentLeft(which);
    }
    // The base result is returned, so the focus-out still reaches the box.
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
