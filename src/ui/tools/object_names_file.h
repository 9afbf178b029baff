#pragma once
// The object names file (".NamesQrvl"): a sectioned key=value text in
// Windows-1251 with the sections "ObjectRus" and "ObjectEng", keys "Name01"
// to "Name20" holding the Russian and English name of each object.

#include "device/object_table.h"

#include <string>

namespace quorvel {

inline constexpr const char* kNamesFileExtension = ".namesQrvl";

// Fills the table from the file: keys that are missing give the default
// names. False (table unchanged) when the file holds no non-empty name.
bool ReadObjectNamesFile(const std::string& path, ObjectTableBytes& table);

// Writes the 40 names into the file, keeping any other lines it holds.
bool WriteObjectNamesFile(const std::string& path, const ObjectTableBytes& table);

// The name a chosen save name is written under: a bare "." becomes the
// names extension, any other extension gets it appended.
std::string NamesFileSaveName(const std::string& chosen);

// Whether the chosen name carries the project extension ".Qrvl".
bool HasProjectExtension(const std::string& chosen);

// Extension of a path as the last '.' of its file name starts it; empty
// when the file name has none.
std::string FileExtension(const std::string& path);

} // namespace quorvel
