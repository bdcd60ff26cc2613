// Files served from memory through the file provider seam, and the read
// faults that real files rarely show: a read failing half way, reads that
// deliver a few bytes at a time, a file shorter than the size it claims. A
// failed read must never pass for the file's content, neither in the
// platform's reads nor in the readers built on them.
#include "platform/memory_files.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../common/mme_lines.h"
#include "files/header_reader.h"
#include "files/meas_matrix.h"
#include "files/mme_reader.h"
#include "platform/full_path.h"
#include "../common/scratch_dir.h"

namespace {

using platform::FileStatus;
using platform::InputFile;
using platform::MemoryFiles;
using platform::ScopedFileProvider;

// A path as the readers make it, so the names they build beside it match.
std::string MemoryPath(const std::string &name) {
    return platform::FullPathOf("in-memory/" + name);
}

// ReadWholeFile into a block of the file's bytes and zero padding: the bytes
// as a text, and whether the padding behind them is zero.
bool ReadWholeIntoBlock(const std::string &path, std::string &bytes) {
    constexpr size_t kPadding = 5;
    platform::FileBytes block;
    bytes = "not read";
    if (!platform::ReadWholeFile(path, block, kPadding)) {
        EXPECT_EQ(block.data, nullptr);
        return false;
    }
    bytes.assign(block.data.get(), block.size);
    EXPECT_EQ(std::string(block.data.get() + block.size, kPadding), std::string(kPadding, '\0'));
    return true;
}

class MemoryFilesTest : public ::testing::Test {
protected:
    MemoryFiles files;
    ScopedFileProvider use{files};
};

// ---- the platform's reads ------------------------------------------------------

TEST_F(MemoryFilesTest, StatusOfFilesDirectoriesAndMissingPaths) {
    const std::string file = MemoryPath("d/a.bin");
    files.Put(file, "0123456789");
    files.PutDirectory(MemoryPath("empty"));
    FileStatus st;
    ASSERT_TRUE(platform::QueryFileStatus(file, st));
    EXPECT_TRUE(st.exists && st.regular);
    EXPECT_EQ(st.size, 10);
    for (const std::string &dir : {MemoryPath("d"), MemoryPath("d/"), MemoryPath("empty")}) {
        ASSERT_TRUE(platform::QueryFileStatus(dir, st)) << dir;
        EXPECT_TRUE(st.exists) << dir;
        EXPECT_FALSE(st.regular) << dir;
        InputFile f;
        EXPECT_FALSE(f.Open(dir)) << dir;
    }
    for (const std::string &missing : {MemoryPath("d/b.bin"), MemoryPath("d/a.bin/"),
                                       MemoryPath("d/a"), std::string()}) {
        EXPECT_FALSE(platform::QueryFileStatus(missing, st)) << missing;
        EXPECT_FALSE(st.exists);
        InputFile f;
        EXPECT_FALSE(f.Open(missing)) << missing;
    }
}

TEST_F(MemoryFilesTest, OpenFileSeesARewriteButNotARemoval) {
    const std::string path = MemoryPath("a.bin");
    files.Put(path, "old bytes");
    InputFile file;
    ASSERT_TRUE(file.Open(path));
    const int64_t before = file.ModifiedTime();
    files.Put(path, "new");  // written anew in place
    EXPECT_NE(file.ModifiedTime(), before);
    char buffer[16] = {};
    EXPECT_EQ(file.Size(), 3);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "new");

    files.Remove(path);
    EXPECT_FALSE(platform::IsRegularFile(path));
    ASSERT_TRUE(file.Seek(1));
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "ew");
    InputFile again;
    EXPECT_FALSE(again.Open(path));
}

// The room of cleared files is used again for the next ones: what a path
// held before, its faults included, must not show through, neither in the
// files put anew nor in a file still open from before.
TEST_F(MemoryFilesTest, FilesPutAfterAClearShowNothingOfTheFilesBefore) {
    const std::string a = MemoryPath("a.bin"), b = MemoryPath("b.bin");
    files.Put(a, "first bytes of a");
    files.Put(b, "b");
    files.FailReadsFrom(a, 2);
    files.LimitReads(b, 1);
    files.ClaimSize(b, 40);
    InputFile open;
    ASSERT_TRUE(open.Open(b));
    files.Clear();
    EXPECT_FALSE(platform::IsRegularFile(a));
    EXPECT_FALSE(platform::IsRegularFile(b));

    files.Put(b, "second b");
    files.Put(MemoryPath("c.bin"), "c");
    for (const auto &[path, bytes] : {std::pair<std::string, std::string>{b, "second b"},
                                      {MemoryPath("c.bin"), "c"}}) {
        std::string read;
        ASSERT_TRUE(ReadWholeIntoBlock(path, read)) << path;
        EXPECT_EQ(read, bytes) << path;
    }
    EXPECT_FALSE(platform::IsRegularFile(a));
    // The file opened before the clear keeps what it held.
    char buffer[8] = {};
    EXPECT_EQ(open.Size(), 40);
    EXPECT_EQ(open.Read(buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 'b');
}

TEST_F(MemoryFilesTest, ReadsDeliveringAFewBytesAtATimeStillReadWhole) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
    for (int64_t limit : {1, 3, 999, 4096}) {
        SCOPED_TRACE(limit);
        const std::string path = MemoryPath("short-reads.bin");
        files.Put(path, bytes);
        files.LimitReads(path, limit);
        InputFile file;
        ASSERT_TRUE(file.Open(path));
        std::string got(bytes.size() + 5, '\0');
        ASSERT_TRUE(file.Seek(10));
        EXPECT_EQ(file.Read(got.data(), 500), 500);
        EXPECT_EQ(got.substr(0, 500), bytes.substr(10, 500));
        std::string whole;
        ASSERT_TRUE(platform::ReadWholeFile(path, whole));
        EXPECT_EQ(whole, bytes);
        ASSERT_TRUE(ReadWholeIntoBlock(path, whole));
        EXPECT_EQ(whole, bytes);
    }
}

TEST_F(MemoryFilesTest, AReadFailingHalfWayFailsAsAWhole) {
    const std::string path = MemoryPath("bad-sector.bin");
    files.Put(path, std::string(100, 'x'));
    files.FailReadsFrom(path, 40);
    InputFile file;
    ASSERT_TRUE(file.Open(path));
    char buffer[100];
    EXPECT_EQ(file.Read(buffer, 40), 40);  // all before the fault
    ASSERT_TRUE(file.Seek(0));
    EXPECT_EQ(file.Read(buffer, 100), -1);  // not 40: those are not the file
    ASSERT_TRUE(file.Seek(60));
    EXPECT_EQ(file.Read(buffer, 10), -1);

    std::string whole = "kept?";
    EXPECT_FALSE(platform::ReadWholeFile(path, whole));
    EXPECT_EQ(whole, "");
    EXPECT_FALSE(ReadWholeIntoBlock(path, whole));
}

TEST_F(MemoryFilesTest, FileShorterThanItsSizeReadsWhatItHolds) {
    const std::string path = MemoryPath("cut.bin");
    files.Put(path, "0123456789");
    files.ClaimSize(path, 64);
    InputFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), 64);
    char buffer[64];
    EXPECT_EQ(file.Read(buffer, 64), 10);
    EXPECT_EQ(file.Read(buffer, 64), 0);
    std::string whole;
    ASSERT_TRUE(platform::ReadWholeFile(path, whole));
    EXPECT_EQ(whole, "0123456789");
    // The zero padding follows what was read, not the size claimed.
    ASSERT_TRUE(ReadWholeIntoBlock(path, whole));
    EXPECT_EQ(whole, "0123456789");
}

TEST(MemoryFilesProvider, RealFilesAgainOnceTheProviderIsGone) {
    testing_support::ScratchDir dir;
    const std::string real = dir.Write("real.bin", "on disk");
    {
        MemoryFiles files;
        ScopedFileProvider use(files);
        EXPECT_FALSE(platform::IsRegularFile(real));  // only what the provider holds
        files.Put(real, "in memory");
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(real, bytes));
        EXPECT_EQ(bytes, "in memory");
    }
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(real, bytes));
    EXPECT_EQ(bytes, "on disk");
}

// ---- the readers over faulty reads ---------------------------------------------

std::string DoubleBytes(const std::vector<double> &values) {
    std::string out(values.size() * sizeof(double), '\0');
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

// A header with one REAL64 channel of n values in values.r64 beside it.
std::string OneChannelHeader(int n) {
    return "EBOEXTENDED{@:ENGLISH}\r\n#BEGINGLOBALHEADER\r\n1,WIN-Test\r\n"
           "#ENDGLOBALHEADER\r\n#BEGINCHANNELHEADER\r\n200,c\r\n210,EXPLICIT\r\n"
           "211,values.r64\r\n213,CHANNEL\r\n214,REAL64\r\n220," +
           std::to_string(n) + "\r\n221,1\r\n#ENDCHANNELHEADER\r\n";
}

class HeaderOverFaultyReads : public MemoryFilesTest {
protected:
    static constexpr int kValues = 5000;
    void SetUp() override {
        for (int i = 0; i < kValues; ++i) values.push_back(i * 0.5 - 7);
        files.Put(header, OneChannelHeader(kValues));
        files.Put(data, DoubleBytes(values));
    }
    std::unique_ptr<EboFile::TOEBOMatrix> Loaded() {
        auto m = std::make_unique<EboFile::TOEBOMatrix>();
        if (!m->SetFileName(header) || !m->LoadFile(true)) return nullptr;
        return m;
    }
    const std::string header = MemoryPath("h.dat"), data = MemoryPath("values.r64");
    std::vector<double> values;
};

TEST_F(HeaderOverFaultyReads, ShortReadsGiveTheSameValues) {
    files.LimitReads(header, 5);
    files.LimitReads(data, 3);  // never a whole value in one read
    auto m = Loaded();
    ASSERT_TRUE(m);
    std::vector<double> range(100);
    ASSERT_TRUE(m->ReadValues(0, 4000, 100, range.data()));
    EXPECT_EQ(range[0], values[4000]);
    EXPECT_EQ(range[99], values[4099]);
    const double *all = m->GetValues(0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::vector<double>(all, all + kValues), values);
}

TEST_F(HeaderOverFaultyReads, HeaderReadFailingHalfWayLoadsNothing) {
    files.FailReadsFrom(header, 60);
    EXPECT_EQ(Loaded(), nullptr);
}

TEST_F(HeaderOverFaultyReads, DataReadFailingHalfWayGivesNoValuesForBytes) {
    auto m = Loaded();
    ASSERT_TRUE(m);
    files.FailReadsFrom(data, 3000 * 8 + 4);
    std::vector<double> range(10, -1);
    EXPECT_TRUE(m->ReadValues(0, 10, 10, range.data()));  // before the fault
    EXPECT_EQ(range[0], values[10]);
    // Neither values past the fault nor their extent are made up: the
    // extent is that of values that cannot be read, each taken as 0.0.
    EXPECT_FALSE(m->ReadValues(0, 2990, 20, range.data()));
    double min = 1, max = 2;
    ASSERT_TRUE(m->GetChannelExtend(0, min, max, -1, -1));
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 0.0);
    EXPECT_EQ(m->GetValues(0), nullptr);
}

// An MME list with one channel of n samples.
class MmeOverFaultyReads : public MemoryFilesTest {
protected:
    static constexpr int kSamples = 3 * EboFile::kMmeCheckpointStride + 11;
    void SetUp() override {
        files.Put(list, mme_test::Lines({mme_test::Key("Number of channels", "1"),
                                         mme_test::Key("Name of channel 001", "A")}));
        std::vector<std::string> lines = {mme_test::Key("Number of samples",
                                                        std::to_string(kSamples))};
        for (int i = 0; i < kSamples; ++i) lines.push_back(std::to_string(i % 100) + ".25");
        channelText = mme_test::Lines(lines);
        files.Put(channel, channelText);
    }
    std::unique_ptr<EboFile::TOMeasMatrix> Loaded() {
        std::unique_ptr<EboFile::TOMeasMatrix> m(EboFile::CreateMeasMatrix(list));
        if (!m || !m->LoadFile(true)) return nullptr;
        return m;
    }
    const std::string list = MemoryPath("m.chn"), channel = MemoryPath("m.001");
    std::string channelText;
};

TEST_F(MmeOverFaultyReads, ShortReadsGiveTheSameSamples) {
    files.LimitReads(list, 2);
    files.LimitReads(channel, 7);
    auto m = Loaded();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetValueCount(0), kSamples);
    std::vector<double> range(3);
    ASSERT_TRUE(m->ReadValues(0, kSamples - 3, 3, range.data()));
    EXPECT_EQ(range[2], (kSamples - 1) % 100 + 0.25);
    EXPECT_EQ(m->GetValue(0, 101), 1.25);
}

TEST_F(MmeOverFaultyReads, ListReadFailingHalfWayLoadsNothing) {
    files.FailReadsFrom(list, 40);
    EXPECT_EQ(Loaded(), nullptr);
}

TEST_F(MmeOverFaultyReads, ChannelReadFailingHalfWayGivesNoSamplesForBytes) {
    auto m = Loaded();
    ASSERT_TRUE(m);
    files.FailReadsFrom(channel, static_cast<int64_t>(channelText.size() / 2));
    std::vector<double> range(10, -1);
    EXPECT_FALSE(m->ReadValues(0, kSamples - 10, 10, range.data()));
    // The extent is that of a channel without values, not of the samples
    // read before the fault.
    double min = 0, max = 0;
    ASSERT_TRUE(m->GetChannelExtend(0, min, max, -1, -1));
    EXPECT_EQ(min, DBL_MAX);
    EXPECT_EQ(max, -DBL_MAX);
    EXPECT_EQ(m->GetValues(0), nullptr);
}

}  // namespace
