/*
 * Tests the file helpers: zip extraction and packing through libzip, size and offset reads, block
 * copies, folder clean-up and replacing writes. Each test runs in a fresh TempBase folder, and
 * file names are appended directly to its path. As the asserts show, the zip helpers return 0 on
 * success and 1 on failure.
 */
#include "project_fixture.h"

#include <zip.h>

namespace quorvel::testing {
namespace {

// Writes a zip whose entries carry the given names and contents verbatim,
// unsafe names included.
void WriteRawZip(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    // ZIP_TRUNCATE replaces any archive already at path.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // A failed ASSERT in a void helper returns from the helper only; the calling test keeps
    // running.
    ASSERT_NE(z, nullptr);
    for (const auto& [name, content] : entries) {
        // Passing 0 tells libzip not to free the buffer; content stays alive in entries until
        // zip_close, which is when libzip reads the data.
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        ASSERT_NE(src, nullptr);
        // ZIP_FL_ENC_RAW stores the name bytes unchanged, so dot-dot and absolute names reach the
        // archive exactly as given.
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_RAW), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
}

class FileOpsTest : public ::testing::Test {
protected:
    TempBase base;
};

TEST_F(FileOpsTest, HostileEntryNamesAreNeverWrittenOutsideTheFolder) {
    const std::string zip = base.path + "hostile.zip";
    const std::string target = base.path + "in/deep/";
    fs::create_directories(target);
    // Only good.txt is a plain name; the nested sub/inner.txt is skipped as well, not only the
    // names that escape the folder.
    WriteRawZip(zip, {{"../../escaped.txt", "bad"},
                      {"/tmp/quorvel-absolute-escape.txt", "bad"},
                      {"sub/inner.txt", "bad"},
                      {"..", "bad"},
                      {"good.txt", "good"}});
    // Extraction still reports success when it skips bad entries.
    EXPECT_EQ(ExtractAllFromZip(zip, target), 0);
    EXPECT_EQ(ReadBytes(target + "good.txt"), "good");
    EXPECT_FALSE(fs::exists(base.path + "escaped.txt"));
    EXPECT_FALSE(fs::exists(base.path + "in/escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/quorvel-absolute-escape.txt"));
    EXPECT_FALSE(fs::exists(target + "sub"));
    EXPECT_EQ(ListFilesInFolder(target), std::vector<std::string>{"good.txt"});

    // Asking for an escaping entry by name fails instead of writing it.
    EXPECT_EQ(ExtractOneFromZip(zip, "../../escaped.txt", target), 1);
    EXPECT_FALSE(fs::exists(base.path + "escaped.txt"));
}

TEST_F(FileOpsTest, SingleEntryArchivesAreExtractedToo) {
    const std::string zip = base.path + "one.zip";
    WriteRawZip(zip, {{"TmpComment.arch", "[Note]\r\nComment=hi\r\n"}});
    const std::string target = base.path + "out/";
    fs::create_directories(target);
    EXPECT_EQ(ExtractAllFromZip(zip, target), 0);
    EXPECT_EQ(ReadBytes(target + "TmpComment.arch"), "[Note]\r\nComment=hi\r\n");
    EXPECT_EQ(ExtractOneFromZip(zip, "TmpComment.arch", base.path), 0);
    EXPECT_EQ(ExtractOneFromZip(zip, "missing", base.path), 1);
    // A missing archive counts as a failure (1), not as an archive with no files.
    EXPECT_EQ(ExtractAllFromZip(base.path + "no-such.zip", target), 1);
}

TEST_F(FileOpsTest, ZipFolderContentsDeflatesEveryFileUnderItsPlainName) {
    const std::string folder = base.path + "pack/";
    fs::create_directories(folder + "nested");
    // 20000 identical bytes deflate far below 2000, so the size check tells deflated entries apart
    // from stored ones.
    const std::string repetitive(20000, 'a');
    WriteBytes(folder + "b.bin", repetitive);
    WriteBytes(folder + "a.wav", "12345");
    // This file must not appear: only top-level files are packed, and the list shows a.wav before
    // b.bin.
    WriteBytes(folder + "nested/skip", "x");
    const std::string zip = base.path + "c.zip";
    ASSERT_EQ(ZipFolderContents(zip, folder), 0);
    EXPECT_EQ(ListZipEntries(zip), (std::vector<std::string>{"a.wav", "b.bin"}));
    EXPECT_LT(FileSizeOf(zip), 2000u); // deflated, not stored
    EXPECT_EQ(ReadZipEntry(zip, "b.bin"),
              std::vector<std::uint8_t>(repetitive.begin(), repetitive.end()));
    // An impossible target leaves nothing behind and reports failure.
    EXPECT_EQ(ZipFolderContents(base.path + "no/such/dir/c.zip", folder), 1);
}

TEST_F(FileOpsTest, SizesBlocksAndOffsets) {
    const std::string path = base.path + "data";
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes.push_back(static_cast<char>(i % 251));
    WriteBytes(path, bytes);
    EXPECT_EQ(FileSizeOf(path), 10000u);
    // A missing file reports size 0.
    EXPECT_EQ(FileSizeOf(base.path + "none"), 0u);

    char buf[104];
    ASSERT_TRUE(ReadAtOffset(path, buf, 9000, sizeof buf));
    EXPECT_EQ(std::string(buf, sizeof buf), bytes.substr(9000, 104));
    EXPECT_FALSE(ReadAtOffset(path, buf, 9950, sizeof buf)); // only 50 bytes left
    EXPECT_FALSE(ReadAtOffset(base.path + "none", buf, 0, 1));

    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::FILE* out = std::fopen((base.path + "copy").c_str(), "wb");
    ASSERT_TRUE(in && out);
    // Starting at offset 100 leaves 9900 bytes: the 9000-byte copy fits, then 900 remain, so
    // asking for 901 fails.
    std::fseek(in, 100, SEEK_SET);
    EXPECT_TRUE(CopyFileBlock(out, in, 9000)); // spans several 4096-byte pieces
    EXPECT_FALSE(CopyFileBlock(out, in, 901)); // one byte more than is left
    std::fclose(in);
    std::fclose(out);
    // Only the first 9000 bytes are compared, since the failed copy may have written part of its
    // block.
    EXPECT_EQ(ReadBytes(base.path + "copy").substr(0, 9000), bytes.substr(100, 9000));
}

TEST_F(FileOpsTest, DeletingFilesKeepsSubFoldersAndHonoursTheMask) {
    const std::string folder = base.path + "w";
    fs::create_directories(folder + "/Pack");
    for (const char* name : {"TmpSignal1.wav", "TmpSignal2.wav", "TmpSpectrum1.bin", "keep.txt"}) {
        WriteBytes(folder + "/" + name, "x");
    }
    WriteBytes(folder + "/Pack/inner.wav", "x");
    DeleteFilesFromFolderEx(folder, "*.wav"); // no trailing "/" on purpose
    EXPECT_EQ(ListFilesInFolder(folder),
              (std::vector<std::string>{"TmpSpectrum1.bin", "keep.txt"}));
    EXPECT_TRUE(fs::exists(folder + "/Pack/inner.wav"));
    // Without a mask every file is removed, but sub-folders and the files inside them stay.
    DeleteFilesFromFolder(folder + "/");
    EXPECT_TRUE(ListFilesInFolder(folder).empty());
    EXPECT_TRUE(fs::exists(folder + "/Pack/inner.wav"));
    DeleteFilesFromFolder(base.path + "absent/"); // no folder: nothing happens
}

TEST_F(FileOpsTest, ReplacingWriteLeavesTheOldContentWhenItCannotFinish) {
    const std::string path = base.path + "project.qrvl";
    WriteBytes(path, "old");
    ASSERT_TRUE(WriteFileReplacing(path, "new!", 4));
    EXPECT_EQ(ReadBytes(path), "new!");
    // A directory at path.part stops the temporary file from being created, so the write fails and
    // leaves path untouched.
    fs::create_directories(path + ".part/blocker"); // the temporary name is taken
    EXPECT_FALSE(WriteFileReplacing(path, "other", 5));
    EXPECT_EQ(ReadBytes(path), "new!");
}

} // namespace
} // namespace quorvel::testing
