// File status and reading through the platform layer: only regular files are
// opened (a device or a FIFO never blocks the reader), and sizes and offsets
// beyond 4 GiB work on the 32-bit target as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/scratch_dir.h"
#include "platform/file_io.h"
#include "platform/large_block.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using platform::FileStatus;
using platform::InputFile;
using testing_support::ScratchDir;

TEST(FileStatus, TellsRegularFilesDirectoriesAndMissingPaths) {
    ScratchDir dir;
    std::string file = dir.Write("data.bin", std::string(1000, 'x'));
    FileStatus st;
    ASSERT_TRUE(platform::QueryFileStatus(file, st));
    EXPECT_TRUE(st.exists);
    EXPECT_TRUE(st.regular);
    EXPECT_EQ(st.size, 1000);
    EXPECT_TRUE(platform::IsRegularFile(file));

    ASSERT_TRUE(platform::QueryFileStatus(dir.Path(), st));
    EXPECT_TRUE(st.exists);
    EXPECT_FALSE(st.regular);
    EXPECT_FALSE(platform::IsRegularFile(dir.Path()));

    for (const std::string &missing : {dir.File("none.bin"), std::string()}) {
        st.exists = st.regular = true;
        EXPECT_FALSE(platform::QueryFileStatus(missing, st)) << missing;
        EXPECT_FALSE(st.exists);
        EXPECT_FALSE(st.regular);
        EXPECT_FALSE(platform::IsRegularFile(missing));
    }
}

TEST(InputFile, ReadsSeeksAndReportsTheEnd) {
    ScratchDir dir;
    std::string path = dir.Write("data.bin", "0123456789");
    InputFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Size(), 10);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    ASSERT_TRUE(file.Seek(8));
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2);  // short read at the end
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
    EXPECT_FALSE(file.Seek(-1));
    EXPECT_EQ(file.Read(buffer, -1), -1);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.Read(buffer, 1), -1);
    EXPECT_FALSE(file.Seek(0));

    std::string whole;
    ASSERT_TRUE(platform::ReadWholeFile(path, whole));
    EXPECT_EQ(whole, "0123456789");
}

TEST(InputFile, OpensNothingButRegularFiles) {
    ScratchDir dir;
    std::vector<std::string> refused = {dir.Path(), dir.File("none.bin"), ""};
#ifdef _WIN32
    // Device names are no files on Windows, in whatever directory they are
    // named; opening CON would wait for console input.
    for (const char *device : {"CON", "NUL", "COM1", "AUX", "PRN", "LPT1"}) {
        refused.push_back(device);
        refused.push_back(dir.File(device));
        FileStatus st;
        EXPECT_FALSE(platform::QueryFileStatus(device, st)) << device;
    }
#else
    refused.push_back("/dev/null");
    refused.push_back("/dev/zero");
    // A FIFO without a writer: opening it for reading must not wait.
    std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    refused.push_back(fifo);
#endif
    for (const std::string &path : refused) {
        InputFile file;
        EXPECT_FALSE(file.Open(path)) << path;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(platform::IsRegularFile(path)) << path;
        std::string bytes = "x";
        EXPECT_FALSE(platform::ReadWholeFile(path, bytes)) << path;
        EXPECT_EQ(bytes, "");
    }
}

TEST(InputFile, SizesAndOffsetsBeyondFourGibibytes) {
    ScratchDir dir;
    const int64_t hole = (int64_t(5) << 30) + 3;  // past 2^32, not a multiple of anything
    std::string path = dir.File("large.bin");
    { std::ofstream create(path, std::ios::binary); }
    std::error_code error;
    // A sparse file on the usual file systems: no 5 GiB are written.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(hole), error);
    if (error) GTEST_SKIP() << "cannot make a large file here: " << error.message();
    {
        std::ofstream tail(path, std::ios::binary | std::ios::app);
        tail << "TAIL";
    }
    FileStatus st;
    ASSERT_TRUE(platform::QueryFileStatus(path, st));
    EXPECT_EQ(st.size, hole + 4);

    InputFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), hole + 4);
    ASSERT_TRUE(file.Seek(hole - 2));
    char buffer[8] = {};
    ASSERT_EQ(file.Read(buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer, 6), std::string("\0\0TAIL", 6));
    // The same bytes again, so the position is not kept modulo 2^32.
    ASSERT_TRUE(file.Seek(hole));
    ASSERT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "TAIL");
    ASSERT_TRUE(file.Seek(hole - (int64_t(1) << 32)));
    ASSERT_EQ(file.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
}

// Blocks of the large-block allocator on both sides of the size from which
// they are mapped from the system and of the 2 MiB boundaries a mapping is
// trimmed to: every byte asked for can be written and read back, and the
// elements of a list that grows across the size survive its moves.
TEST(LargeBlockAllocator, EveryByteAskedForIsUsableAcrossTheSizes) {
    using platform::kLargeBlockBytes;
    platform::LargeBlockAllocator<unsigned char> bytes;
    for (size_t size : {kLargeBlockBytes - 1, kLargeBlockBytes, kLargeBlockBytes + 1,
                        3 * (size_t(2) << 20) - 1, 3 * (size_t(2) << 20) + 1}) {
        unsigned char *block = bytes.allocate(size);
        ASSERT_NE(block, nullptr) << size;
        for (size_t at : {size_t(0), size / 2, size - 1}) block[at] = static_cast<unsigned char>(at);
        for (size_t at : {size_t(0), size / 2, size - 1})
            EXPECT_EQ(block[at], static_cast<unsigned char>(at)) << size << " at " << at;
        bytes.deallocate(block, size);
    }
    std::vector<std::string, platform::LargeBlockAllocator<std::string>> texts;
    const size_t count = kLargeBlockBytes / sizeof(std::string) * 2;
    for (size_t i = 0; i < count; ++i) texts.push_back("text " + std::to_string(i) + std::string(20, '.'));
    EXPECT_EQ(texts.front(), "text 0" + std::string(20, '.'));
    EXPECT_EQ(texts.back(), "text " + std::to_string(count - 1) + std::string(20, '.'));
}

}  // namespace
