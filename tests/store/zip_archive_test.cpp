/*
 * Tests the zip helpers. They write archives with deflated or stored entries, list names, read a
 * single entry, and extract all or one entry into a folder, while refusing entry names that are
 * not plain file names. The fixture gives each test its own folder named after the test, and
 * RawZip builds archives directly with libzip so that names the writer itself would refuse can
 * still be fed to the readers. The last tests patch the size fields of finished archives. They
 * check that a declared size is compared with a caller's limit before reading and with the data
 * really present.
 */
#include "store/zip_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <zip.h>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the folder after the test keeps tests from sharing files, and remove_all first
        // clears leftovers from an earlier interrupted run.
        dir = fs::temp_directory_path() /
              (std::string("quorvel_zip_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& content) {
        const auto p = dir / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Writes a zip with arbitrary (possibly hostile) entry names.
    std::string RawZip(const std::vector<std::pair<std::string, std::string>>& entries) {
        const std::string path = (dir / "raw.zip").string();
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        for (const auto& [name, content] : entries) {
            // zip_source_buffer with freep 0 neither copies nor frees the buffer, and the data is
            // read only at zip_close, so each copy is held in keep for the fixture's lifetime.
            auto* copy = new std::string(content);
            zip_source_t* s = zip_source_buffer(z, copy->data(), copy->size(), 0);
            // ZIP_FL_ENC_RAW stores the name bytes as given, including separators and parent
            // steps.
            zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_RAW);
            keep.emplace_back(copy);
        }
        zip_close(z);
        return path;
    }

    fs::path dir;
    std::vector<std::unique_ptr<std::string>> keep;
};

} // namespace

TEST(ZipNames, OnlyPlainNamesAreSafe) {
    // "a..b" passes because two dots inside one name are no parent step. The rejected names are
    // empty names, dot names, either kind of separator and a drive-like colon.
    for (const char* ok : {"TmpHdr.bin", "M00001_2023_01_01_00_00_00_800.zip", "a..b"}) {
        EXPECT_TRUE(IsPlainEntryName(ok)) << ok;
    }
    for (const char* bad : {"", ".", "..", "../x", "/etc/passwd", "sub/file", "a\\b", "C:x"}) {
        EXPECT_FALSE(IsPlainEntryName(bad)) << bad;
    }
}

TEST_F(ZipArchiveTest, WritesReadsAndExtractsBothMethods) {
    const std::string big(100000, 'x');
    const std::string a = Write("a.bin", big);
    const std::string b = Write("b.bin", "second");
    const std::string zip = (dir / "pack.zip").string();
    ASSERT_TRUE(WriteZip(zip, {{a, "a.bin", ZipMethod::Deflate}, {b, "b.bin", ZipMethod::Store}}));
    // 100000 equal bytes shrink far below 10000 only if the Deflate entry really was compressed.
    EXPECT_LT(fs::file_size(zip), 10000u); // the deflated entry shrank
    // A successful write leaves no .part file beside the archive.
    EXPECT_FALSE(fs::exists(zip + ".part"));

    const auto names = ListZipEntries(zip);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::string>{"a.bin", "b.bin"}));
    const auto content = ReadZipEntry(zip, "b.bin");
    ASSERT_TRUE(content);
    EXPECT_EQ(std::string(content->begin(), content->end()), "second");
    EXPECT_FALSE(ReadZipEntry(zip, "missing"));

    const auto result = ExtractZipEntries(zip, (dir / "out").string());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(Read(dir / "out" / "a.bin"), big);
    EXPECT_TRUE(ExtractZipEntry(zip, "b.bin", (dir / "out").string() + "/"));
    // A parent step in the requested name is refused even when that entry's file name itself
    // exists.
    EXPECT_FALSE(ExtractZipEntry(zip, "../b.bin", (dir / "out").string()));
}

TEST_F(ZipArchiveTest, HostileEntriesAreSkippedAndNothingLeavesTheFolder) {
    // One entry climbs out with "..", one is absolute, one sits in a sub-folder and one is plain;
    // only the plain one is extracted, and the three others are reported as skipped.
    const std::string zip = RawZip({{"../escape.txt", "bad"},
                                    {"/tmp/quorvel_abs_escape.txt", "bad"},
                                    {"sub/inner.txt", "bad"},
                                    {"good.txt", "good"}});
    const auto result = ExtractZipEntries(zip, (dir / "out").string());
    EXPECT_EQ(result.extracted, std::vector<std::string>{"good.txt"});
    EXPECT_EQ(result.skipped.size(), 3u);
    EXPECT_FALSE(fs::exists(dir / "escape.txt"));
    EXPECT_FALSE(fs::exists("/tmp/quorvel_abs_escape.txt"));
    EXPECT_FALSE(fs::exists(dir / "out" / "sub"));
    EXPECT_EQ(Read(dir / "out" / "good.txt"), "good");
}

TEST_F(ZipArchiveTest, FailedWriteLeavesExistingZipIntact) {
    const std::string zip = (dir / "pack.zip").string();
    const std::string a = Write("a.bin", "original");
    ASSERT_TRUE(WriteZip(zip, {{a, "a.bin", ZipMethod::Deflate}}));
    const std::string before = Read(zip);
    // A missing source file fails the whole write, and the earlier archive keeps every byte; an
    // unsafe entry name does the same.
    EXPECT_FALSE(WriteZip(zip, {{a, "a.bin", ZipMethod::Deflate},
                                {(dir / "missing.bin").string(), "m.bin", ZipMethod::Store}}));
    EXPECT_EQ(Read(zip), before);
    EXPECT_FALSE(WriteZip(zip, {{a, "../a.bin", ZipMethod::Store}}));
    EXPECT_EQ(Read(zip), before);
}

TEST_F(ZipArchiveTest, EmptyArchiveAndNonZip) {
    const std::string zip = (dir / "empty.zip").string();
    ASSERT_TRUE(WriteZip(zip, {}));
    const auto names = ListZipEntries(zip);
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->empty());
    // Sixteen zero bytes carry no zip signature, so both listing and extracting fail.
    const std::string junk = Write("junk.zip", std::string(16, '\0'));
    EXPECT_FALSE(ListZipEntries(junk));
    EXPECT_FALSE(ExtractZipEntries(junk, (dir / "out").string()).ok);
}

namespace {

// Rewrites the uncompressed size of every entry (local and central headers)
// the way a damaged or hostile file may carry it.
void ClaimEntrySize(const std::string& path, std::uint32_t size) {
    // Reads the whole file, and for each local header (PK\3\4) and central directory header
    // (PK\1\2) it overwrites the 4-byte little-endian uncompressed size at offset 22 or 24. For
    // example, 0xF0000000 is written as 00 00 00 F0. The file keeps its length and is written back
    // from offset 0.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    const auto patch = [&](const char* signature, std::size_t offset) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4)) {
            for (int i = 0; i < 4; ++i)
                bytes[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    };
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    f.seekp(0);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// A 1 KB project once declared a 3.75 GiB "TmpHdr.bin" and drove a reader to
// 4.4 GB of memory: a declared size is a claim to check, never an allocation.
TEST_F(ZipArchiveTest, AnEntryClaimingMoreThanItCanHoldIsRefusedBeforeReading) {
    const std::string header(104, 'h');
    const std::string good = Write("TmpHdr.bin", header);
    const std::string zip = (dir / "c.zip").string();
    ASSERT_TRUE(WriteZip(zip, {{good, "TmpHdr.bin", ZipMethod::Store}}));

    ZipReadError why = ZipReadError::None;
    // A limit of 104 equals the real size, so the read succeeds and reports None.
    auto bytes = ReadZipEntry(zip, "TmpHdr.bin", 104, &why);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), header);
    EXPECT_EQ(why, ZipReadError::None);

    // 0xF0000000 is 4026531840 bytes, about 3.75 GiB. That exceeds 104, and per the assertion
    // below it also exceeds kZipEntryReadLimit, so both reads are refused as TooLarge.
    ClaimEntrySize(zip, 0xF0000000u);
    EXPECT_FALSE(ReadZipEntry(zip, "TmpHdr.bin", 104, &why));
    EXPECT_EQ(why, ZipReadError::TooLarge);
    EXPECT_FALSE(ReadZipEntry(zip, "TmpHdr.bin", kZipEntryReadLimit, &why));
    EXPECT_EQ(why, ZipReadError::TooLarge);
    // An absent name reports Missing, which shows that why is set anew on each call.
    EXPECT_FALSE(ReadZipEntry(zip, "Other.bin", 104, &why));
    EXPECT_EQ(why, ZipReadError::Missing);
}

TEST_F(ZipArchiveTest, AnEntryShorterThanItsClaimIsDamagedAndNotExtractedWhole) {
    const std::string content(5000, 'x');
    const std::string src = Write("TmpSignal1.wav", content);
    const std::string zip = (dir / "c.zip").string();
    ASSERT_TRUE(WriteZip(zip, {{src, "TmpSignal1.wav", ZipMethod::Store}}));
    // A 200000-byte claim fits the 1 MiB limit, so the failure comes from the 5000 real bytes
    // falling short and is reported as Damaged rather than TooLarge.
    ClaimEntrySize(zip, 200000); // more than the 5000 bytes really there
    ZipReadError why = ZipReadError::None;
    EXPECT_FALSE(ReadZipEntry(zip, "TmpSignal1.wav", 1u << 20, &why));
    EXPECT_EQ(why, ZipReadError::Damaged);

    // A claim of 100 below the stored 5000 is also Damaged. Extraction then reports failure and
    // may leave at most the 100 claimed bytes on disk.
    ClaimEntrySize(zip, 100); // less than is there: the rest must not spill out
    EXPECT_FALSE(ReadZipEntry(zip, "TmpSignal1.wav", 1u << 20, &why));
    EXPECT_EQ(why, ZipReadError::Damaged);
    const ZipExtractResult r = ExtractZipEntries(zip, (dir / "out").string());
    EXPECT_FALSE(r.ok);
    EXPECT_LE(fs::exists(dir / "out" / "TmpSignal1.wav")
                  ? fs::file_size(dir / "out" / "TmpSignal1.wav")
                  : 0u,
              100u);
}
