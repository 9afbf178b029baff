/*
 * Builds the meter's object-name table from fixed entries, each with an optional Russian and an
 * optional English name. Each name is written as its own 16-byte half after iconv converts it from
 * UTF-8 to Windows-1251. A missing name becomes a half of 0xFF bytes, and a present one is
 * zero-padded. A name longer than 16 bytes after conversion stops the build with an exception.
 */
#include "object_names.h"

#include "wire_format.h"

#include <iconv.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace quorvel::metersim {

std::string Utf8ToWindows1251(const std::string& utf8) {
    iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
    if (cd == iconv_t(-1)) throw std::runtime_error("iconv cannot convert to Windows-1251");
    std::string in = utf8;
    // Windows-1251 takes one byte per character and UTF-8 at least one, so the input size already
    // bounds the output; iconv needs a writable source, hence the copy of the input.
    std::string out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    const std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    // The descriptor is closed before the failure check, so a throw does not leave it open.
    iconv_close(cd);
    if (rc == std::size_t(-1)) throw std::runtime_error("text has no Windows-1251 form: " + utf8);
    out.resize(out.size() - dst_left);
    return out;
}

namespace {

struct Entry {
    std::optional<std::string> russian; // nullopt: erased half
    std::optional<std::string> english;
};

const Entry kEntries[kObjectCount] = {
    {"Цех №1", "Workshop 1"},
    {"Насос Н-2", "Pump P-2"},
    {std::nullopt, std::nullopt},
    {"Вентилятор В3", "Fan F3"},
    {"Мост, пролёт 2", "Bridge span 2"},
    {std::nullopt, std::nullopt},
    {"Здание А, эт.3", "Building A fl.3"},
    {"Компрессор К1", std::nullopt},
    {std::nullopt, std::nullopt},
    {"Турбина Т-4", "Turbine T-4"},
    {"Опора 12", "Support 12"},
    {std::nullopt, std::nullopt},
    {std::nullopt, "Motor M-7"},
    {"Фундамент", "Foundation"},
    {"Электродвигатель", "Electric motor 1"},
    {std::nullopt, std::nullopt},
    {"Трансформатор", "Transformer"},
    {"Градирня", "Cooling tower"},
    {std::nullopt, std::nullopt},
    {"Генератор Г-1", "Generator G-1"},
};

void PutHalf(std::vector<std::uint8_t>& table, std::size_t offset,
             const std::optional<std::string>& utf8) {
    if (!utf8) {
        std::fill_n(table.begin() + std::ptrdiff_t(offset), kObjectHalfLength, 0xFF);
        return;
    }
    const std::string bytes = Utf8ToWindows1251(*utf8);
    if (bytes.size() > kObjectHalfLength)
        throw std::runtime_error("object name longer than 16 bytes: " + *utf8);
    std::fill_n(table.begin() + std::ptrdiff_t(offset), kObjectHalfLength, 0);
    // A name of exactly 16 bytes, such as entry 14, fills its whole half and gets no zero
    // terminator.
    std::copy(bytes.begin(), bytes.end(), table.begin() + std::ptrdiff_t(offset));
}

} // namespace

std::vector<std::uint8_t> GeneratedObjectTable() {
    std::vector<std::uint8_t> table(kObjectTableLength);
    for (std::size_t k = 0; k < kObjectCount; ++k) {
        // Entry k starts at k * kObjectEntryLength, with the Russian half first and the English
        // half kObjectHalfLength bytes later.
        PutHalf(table, k * kObjectEntryLength, kEntries[k].russian);
        PutHalf(table, k * kObjectEntryLength + kObjectHalfLength, kEntries[k].english);
    }
    return table;
}

} // namespace quorvel::metersim
