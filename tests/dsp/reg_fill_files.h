#pragma once
// Float signal files of a registration in a temporary folder, for the tests
// of the chart fill.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace quorvel::testing {

class RegFolder {
public:
    RegFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("quorvel_reg_test_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~RegFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    RegFolder(const RegFolder&) = delete;
    RegFolder& operator=(const RegFolder&) = delete;

    // The folder with a trailing "/", or a file in it.
    std::string Path(const std::string& name = {}) const { return path_.string() + "/" + name; }

    // Writes count field, period and the samples; countField defaults to the
    // number of samples.
    std::string WriteFloatFile(const std::string& name, const std::vector<float>& samples,
                               float period, std::int64_t countField = -1) const {
        const std::string p = Path(name);
        std::FILE* f = std::fopen(p.c_str(), "wb");
        const std::uint32_t count =
            static_cast<std::uint32_t>(countField < 0 ? samples.size() : countField);
        std::fwrite(&count, 4, 1, f);
        std::fwrite(&period, 4, 1, f);
        std::fwrite(samples.data(), sizeof(float), samples.size(), f);
        std::fclose(f);
        return p;
    }

private:
    std::filesystem::path path_;
};

// Sample i of channel k: distinct per channel and per sample.
inline std::vector<float> Ramp(std::size_t n, int channel) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(channel * 100000 + static_cast<int>(i % 50000));
    return v;
}

} // namespace quorvel::testing
