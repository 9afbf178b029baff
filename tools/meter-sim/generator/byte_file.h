#pragma once
// Writing the generated files; failures throw, the command reports them once.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::metersim {

struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Creates (or replaces) the file with these bytes; throws WriteError.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);

} // namespace quorvel::metersim
