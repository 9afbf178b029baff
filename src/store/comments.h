#pragma once
// Comments of a project and of its results, kept in the comments file
// "TmpComment.arch" of the working folder: section "Note", key "Comment" for
// the project; sections "CommentMeas", "CommentDecr", "CommentReg" keyed by
// the result's record file name. Each value is one Windows-1251 line (line
// feeds stored as U+0001, carriage returns dropped); an empty comment is
// stored by deleting its key. Texts in and out of this module are UTF-8.

#include "store/project.h"
#include "store/result_header.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

inline constexpr const char* kProjectCommentSection = "Note";
inline constexpr const char* kProjectCommentKey = "Comment";

// Value of a comments file as the editors show it: decoded from
// Windows-1251, U+0001 turned back into CR LF. Empty when there is none.
std::string ReadCommentText(const std::string& commentsFile, std::string_view section,
                            std::string_view key);
// Writes text as the value of key, or deletes the key when the encoded text is
// empty. False when the file could not be written or the names are unusable.
bool WriteCommentText(const std::string& commentsFile, std::string_view section,
                      std::string_view key, const std::string& text);
// Removes the key (true also when it was not there).
bool DeleteCommentKey(const std::string& commentsFile, std::string_view section,
                      std::string_view key);

// The project comment.
std::string ReadProjectComment(const ProjectStore& store);
bool WriteProjectComment(const ProjectStore& store, const std::string& text);

// Comment of a result given by its header (the key is its record file name);
// empty for an invalid kind.
std::string GetCommentOf(const ProjectStore& store, ResultKind kind, const ResultHeader& header);
// Comment of result index (0-based row) of kind; empty when the row has no
// readable header or no comment.
std::string GetResultComment(const ProjectStore& store, ResultKind kind, int index);
std::string GetCommentMeas(const ProjectStore& store, int index);
std::string GetCommentDecr(const ProjectStore& store, int index);
std::string GetCommentReg(const ProjectStore& store, int index);

// Comments of every row of kind, in row order, with one reading of the
// comments file and of the headers file (tables, reports, listings).
std::vector<std::string> GetAllResultComments(const ProjectStore& store, ResultKind kind);

// Writes (or, for an empty text, deletes) the comment of result index of kind.
// False when the row has no readable header or the file cannot be written.
bool WriteResultComment(const ProjectStore& store, ResultKind kind, int index,
                        const std::string& text);
// Removes the comment stored under a record file name.
bool DeleteResultComment(const ProjectStore& store, ResultKind kind, const std::string& recordName);

// The four undo texts of a comment change in the current language; no kind
// for the project comment, else the texts end in " (Meas)", " (Decr)" or
// " (Reg)".
UndoTexts CommentUndoTexts(std::optional<ResultKind> kind);

// One undoable comment edit, as the editors write it: records an undo step
// (through the store's observer) and then writes the comment. No kind is the
// project comment; for a result, index is its 0-based row, and a row without
// a result writes nothing and records no step (false).
bool CommitCommentEdit(ProjectStore& store, std::optional<ResultKind> kind, int index,
                       const std::string& text);

} // namespace quorvel
