#pragma once
// The three results archives of the open project: each a headers file (one
// 104-byte record per result, in display order) plus one container per
// result in the working folder.

#include "store/project.h"
#include "store/result_header.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// 1 when the project holds no result with this time stamp (second, minute,
// hour, day, month, year) and number, 0 when it does or kind is invalid.
// Meas compares the number, Decr only when number is not 0xFFFF, Reg never.
int CheckNewResult(ProjectStore& store, ResultKind kind, const std::array<std::uint8_t, 6>& stamp,
                   std::uint16_t number);

// Packs the result files lying in the working folder (TmpHdr.bin, the signal
// files and, for Meas and Decr, the spectrum files) into the result's
// container and appends TmpHdr.bin to the kind's headers file. The header
// gives the container's name only. The caller raises the count and sets
// Modified. False when no header could be appended.
bool AddResult(ProjectStore& store, ResultKind kind, const ResultHeader& header);
bool AddResultMeas(ProjectStore& store, const ResultHeader& header);
bool AddResultDecr(ProjectStore& store, const ResultHeader& header);
bool AddResultReg(ProjectStore& store, const ResultHeader& header);

// Header of result index of kind: 0 read, 1 failed (invalid kind, index out
// of range, unreadable file), 100 exception.
int HeaderRead(const ProjectStore& store, ResultKind kind, int index, ResultHeader& header);

// Status codes of DeleteResults.
enum DeleteResultsStatus : int {
    kDeleteDone = 0,
    kDeleteCannotRead = 1,      // no project, or the headers file unreadable
    kDeleteCannotWrite = 2,     // the new headers file could not be written
    kDeleteCannotRemoveOld = 4, // kept for callers; the replace is atomic
    kDeleteCannotRename = 5,
    kDeleteException = 100,
};
// Deletes results first … last (0-based, inclusive) of kind. The headers file
// is rewritten first and replaced in one step; only then are the comments
// removed, the containers set aside and the count lowered, so a cancelled
// prompt leaves the archive exactly as it was.
int DeleteResults(ProjectStore& store, ResultKind kind, int first, int last);

// Status codes of ReorderResults.
enum ReorderResultsStatus : int {
    kReorderDone = 0,
    kReorderCannotRead = 1, // unreadable file, or order is not a permutation of its records
    kReorderCannotWrite = 2,
    kReorderCannotReplace = 4,
    kReorderException = 100,
};
// Rewrites the headers file at headersPath so that record a is old record
// order[a]. order must be a permutation of 0 … count − 1 and count the
// file's number of records.
int ReorderResults(ProjectStore& store, const std::string& headersPath,
                   const std::vector<int>& order, int count);

// Appends the header inside container to the headers file at headersPath
// (msg::UnpackError on the status line when it cannot be unpacked).
void AddHdrToHdrsFile(ProjectStore& store, const std::string& containerPath,
                      const std::string& headersPath);

// Record file name of result index of kind (the key of its comment); empty
// when the header cannot be read.
std::string GetCommentName(const ProjectStore& store, ResultKind kind, int index);

// Path of the container of result index of kind; empty when unreadable.
std::string ContainerPathOf(const ProjectStore& store, ResultKind kind, int index);

} // namespace quorvel
