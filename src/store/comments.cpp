/*
 * Keeps the project comment and the comments of results in the working folder's comments file,
 * read and written through the profile-file routines. Text is converted between UTF-8 and
 * Windows-1251 and passed through the comment text codec on each read and write. Result comments
 * sit in a section chosen by kind, under a record name that comes from the row index
 * (GetCommentName) or from the header (GetRecordFileName). CommitCommentEdit records an undo step
 * through the store's events before it writes. Guarded turns any exception into a reported message
 * and a fallback value, so callers get an empty string or false and never an exception.
 */
#include "store/comments.h"

#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "store/profile_ini.h"
#include "store/results_archive.h"
#include "store/text_codec.h"

namespace quorvel {

namespace {

// Only the three listed kinds get a suffix; no kind, or any other kind value, leaves the undo
// texts unchanged.
std::string KindSuffix(std::optional<ResultKind> kind) {
    if (!kind) return {};
    switch (*kind) {
    case ResultKind::Meas:
        return " (Meas)";
    case ResultKind::Decr:
        return " (Decr)";
    case ResultKind::Reg:
        return " (Reg)";
    default:
        return {};
    }
}

// Runs body and shows "exception in <owner::>name()" if it throws; the
// result then is fallback.
template <typename T, typename F>
T Guarded(const char* owner, const char* name, T fallback, F&& body) {
    // The catch-all also catches exceptions not derived from std::exception; the message names the
    // owner and name given by the caller.
    try {
        return body();
    } catch (...) {
        ReportException(owner, name);
        return fallback;
    }
}

} // namespace

std::string ReadCommentText(const std::string& commentsFile, std::string_view section,
                            std::string_view key) {
    // An empty file name or key reads nothing and gives an empty comment without touching any
    // file.
    if (commentsFile.empty() || key.empty()) return {};
    return DecodeCommentText(Cp1251ToUtf8(ReadProfileString(commentsFile, section, key)));
}

bool WriteCommentText(const std::string& commentsFile, std::string_view section,
                      std::string_view key, const std::string& text) {
    if (commentsFile.empty() || key.empty()) return false;
    // The text is encoded before the emptiness test, so text that encodes to nothing deletes the
    // key instead of storing an empty value.
    const std::string value = Utf8ToCp1251(EncodeCommentText(text));
    if (value.empty()) return DeleteProfileKey(commentsFile, section, key);
    return WriteProfileString(commentsFile, section, key, value);
}

bool DeleteCommentKey(const std::string& commentsFile, std::string_view section,
                      std::string_view key) {
    // Only an empty file name is refused here; the key goes to DeleteProfileKey as it is.
    if (commentsFile.empty()) return false;
    return DeleteProfileKey(commentsFile, section, key);
}

std::string ReadProjectComment(const ProjectStore& store) {
    return ReadCommentText(store.Folder.CommentsFile(), kProjectCommentSection, kProjectCommentKey);
}

bool WriteProjectComment(const ProjectStore& store, const std::string& text) {
    return WriteCommentText(store.Folder.CommentsFile(), kProjectCommentSection, kProjectCommentKey,
                            text);
}

std::string GetCommentOf(const ProjectStore& store, ResultKind kind, const ResultHeader& header) {
    if (!IsValidKind(kind)) return {};
    return ReadCommentText(store.Folder.CommentsFile(), CommentSectionName(kind),
                           GetRecordFileName(kind, header));
}

std::string GetResultComment(const ProjectStore& store, ResultKind kind, int index) {
    if (!IsValidKind(kind)) return {};
    // An empty name means the row has no record to look up, so the comment is empty.
    const std::string key = GetCommentName(store, kind, index);
    if (key.empty()) return {};
    return ReadCommentText(store.Folder.CommentsFile(), CommentSectionName(kind), key);
}

std::string GetCommentMeas(const ProjectStore& store, int index) {
    return Guarded("", "GetCommentMeas", std::string{},
                   [&] { return GetResultComment(store, ResultKind::Meas, index); });
}

std::string GetCommentDecr(const ProjectStore& store, int index) {
    return Guarded("MainWindow", "GetCommentDecr", std::string{},
                   [&] { return GetResultComment(store, ResultKind::Decr, index); });
}

std::string GetCommentReg(const ProjectStore& store, int index) {
    return Guarded("MainWindow", "GetCommentReg", std::string{},
                   [&] { return GetResultComment(store, ResultKind::Reg, index); });
}

std::vector<std::string> GetAllResultComments(const ProjectStore& store, ResultKind kind) {
    std::vector<std::string> comments;
    // An invalid kind or an unset folder gives an empty vector, not one entry per row.
    if (!IsValidKind(kind) || !store.Folder.IsSet()) return comments;
    // The file is loaded once and the whole section is taken, instead of one profile read per row.
    const auto entries =
        ProfileIni::Load(store.Folder.CommentsFile()).Entries(CommentSectionName(kind));
    for (const std::string& name : ListedRecordNames(store, kind)) {
        // The section's entries are searched by the folded form of the record name.
        const auto it = entries.find(ProfileNameFold(name));
        // A row without a comment still gets an empty string, so element i always belongs to row i
        // of ListedRecordNames.
        comments.push_back(it == entries.end() ? std::string{}
                                               : DecodeCommentText(Cp1251ToUtf8(it->second)));
    }
    return comments;
}

bool WriteResultComment(const ProjectStore& store, ResultKind kind, int index,
                        const std::string& text) {
    if (!IsValidKind(kind)) return false;
    const std::string key = GetCommentName(store, kind, index);
    if (key.empty()) return false;
    return WriteCommentText(store.Folder.CommentsFile(), CommentSectionName(kind), key, text);
}

bool DeleteResultComment(const ProjectStore& store, ResultKind kind,
                         const std::string& recordName) {
    if (!IsValidKind(kind) || recordName.empty()) return false;
    return DeleteCommentKey(store.Folder.CommentsFile(), CommentSectionName(kind), recordName);
}

UndoTexts CommentUndoTexts(std::optional<ResultKind> kind) {
    const std::string suffix = KindSuffix(kind);
    return {ProgramText(ptext::CommentChangeUndone) + suffix,
            ProgramText(ptext::CommentChangeRedone) + suffix,
            ProgramText(ptext::UndoCommentChange) + suffix,
            ProgramText(ptext::RedoCommentChange) + suffix};
}

bool CommitCommentEdit(ProjectStore& store, std::optional<ResultKind> kind, int index,
                       const std::string& text) {
    // An exception thrown while recording the step or writing is reported under this name, and the
    // result is false.
    return Guarded("MainWindow", "onWriteCommentTimer", false, [&] {
        if (!store.Folder.IsSet()) return false;
        if (!kind) {
            // The undo step is saved before the write, so it exists even if the write then fails.
            store.Events().UndoSave(CommentUndoTexts(std::nullopt));
            return WriteProjectComment(store, text);
        }
        if (!IsValidKind(*kind)) return false;
        const std::string key = GetCommentName(store, *kind, index);
        if (key.empty()) return false; // no result in that row: nothing to comment on
        // The step is recorded only once a key was found, so an empty row leaves the undo history
        // untouched.
        store.Events().UndoSave(CommentUndoTexts(kind));
        return WriteCommentText(store.Folder.CommentsFile(), CommentSectionName(*kind), key, text);
    });
}

} // namespace quorvel
