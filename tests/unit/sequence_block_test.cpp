// Value sequences are read straight into the block the host lends for them.
// Whatever happens on the way, the record ends as a fill of the values would
// leave it, and no block stays behind: a read that fails half-way, after
// pieces of the host's block were written, sends that block back and leaves
// the record with what it held before.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "driver/meas_file_driver.h"
#include "fake_host.h"
#include "platform/full_path.h"
#include "platform/memory_files.h"
#include "plugin/host_services.h"
#include "plugin/value_record.h"

namespace {

// More values than the reader reads at once, so that a read can fail after
// its first pieces reached the host's block.
constexpr int kValues = 1000000;

std::string MemoryPath(const std::string &name) {
    return platform::FullPathOf("in-memory/" + name);
}

// A header whose one INT16 channel, with factor 0.5 and the marker 7, lies
// in memory: value k is stored as k % 1000.
struct Measurement {
    platform::MemoryFiles files;
    platform::ScopedFileProvider use{files};
    std::string header = MemoryPath("block.dat"), data = MemoryPath("block.i16");

    Measurement() {
        files.Put(header,
                  "EBOEXTENDED{@:ENGLISH}\r\n#BEGINGLOBALHEADER\r\n1,WIN-Test\r\n111,-5\r\n"
                  "#ENDGLOBALHEADER\r\n#BEGINCHANNELHEADER\r\n200,c\r\n210,EXPLICIT\r\n"
                  "211,block.i16\r\n214,INT16\r\n220," +
                      std::to_string(kValues) +
                      "\r\n241,0.5\r\n254,3.5\r\n#ENDCHANNELHEADER\r\n");
        std::string bytes;
        for (int k = 0; k < kValues; ++k) {
            const int16_t v = static_cast<int16_t>(k % 1000);
            bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
        }
        files.Put(data, bytes);
    }
};

class SequenceBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string path = m.header;
        driver.ParameterSet(path, &status);
        driver.Initialize(&status);
        ASSERT_EQ(status.code, EBODRIV_OK);
        std::string entity = "double_sequence", second;
        uintptr_t ids[1] = {0};
        int32_t skipped = 0, n = 0;
        driver.InstancesGet(entity, second, 0, 1, &skipped, ids, &n, &status);
        ASSERT_EQ(n, 1);
        id = reinterpret_cast<ToInstExIdDa *>(ids[0]);
        record.attribute = attribute;
    }

    void TearDown() override {
        plugin::ClearValue(&record);  // a locked record holds none of the host's
        plugin::HostDeleteId(id);
    }

    int32_t Read(int32_t start, int32_t requested) {
        record.start = start;
        record.requested = requested;
        status.code = EBODRIV_OK;
        driver.ValuesGet(id, &record, &status);
        return status.code;
    }
    double At(int32_t i) const { return static_cast<const double *>(record.data)[i]; }

    unittest::FakeHost host;
    Measurement m;
    DriverStatus status{};
    driver::ToMeasFileDriver driver{0, &status};
    ToInstExIdDa *id = nullptr;
    char attribute[7] = "values";
    ToValueDa record{};
};

TEST_F(SequenceBlockTest, EveryValueScaledAndEveryNoValueReplacedInTheHostsBlock) {
    ASSERT_EQ(Read(1, kValues), EBODRIV_OK);
    ASSERT_EQ(record.count, kValues);
    EXPECT_EQ(record.type, EBODRIV_DT_DOUBLE);
    EXPECT_EQ(host.live_blocks(), 1);
    for (int32_t k = 0; k < kValues; ++k) {
        // Stored 7 scales to the channel's marker 3.5: the host's default.
        const double expected = k % 1000 == 7 ? 1.1111111e300 : (k % 1000) * 0.5;
        ASSERT_EQ(At(k), expected) << k;
    }
    // A portion replaces the whole block: only the new one is left.
    ASSERT_EQ(Read(1007, 3), EBODRIV_OK);
    EXPECT_EQ(record.count, 3);
    EXPECT_EQ(At(0), 3.0);
    EXPECT_EQ(At(1), 1.1111111e300);
    EXPECT_EQ(At(2), 4.0);
    EXPECT_EQ(host.live_blocks(), 1);
}

TEST_F(SequenceBlockTest, AReadFailingHalfWayLeavesTheRecordAndNoBlockBehind) {
    ASSERT_EQ(Read(11, 3), EBODRIV_OK);
    void *held = record.data;
    ASSERT_EQ(host.live_blocks(), 1);

    // The bytes of the values from 700,000 on cannot be read: the pieces of
    // the first read reach the host's new block before the second fails.
    m.files.FailReadsFrom(m.data, 2 * 700000);
    for (const auto &[start, requested] : {std::pair{1, kValues}, std::pair{699990, 20}}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(Read(start, requested), EBODRIV_NO_VALUE);
        EXPECT_EQ(record.data, held);
        EXPECT_EQ(record.count, 3);
        EXPECT_EQ(record.type, EBODRIV_DT_DOUBLE);
        EXPECT_EQ(At(0), 5.0);
        EXPECT_EQ(host.live_blocks(), 1);
    }
    // What lies before the fault is still read.
    ASSERT_EQ(Read(699001, 1000), EBODRIV_OK);
    EXPECT_EQ(At(999), 499.5);
    EXPECT_EQ(host.live_blocks(), 1);
}

TEST_F(SequenceBlockTest, ALockedRecordStaysAsItIsAndStillLearnsWhetherTheValuesCanBeHad) {
    record.flags = EBODRIV_FLAG_LOCKED;
    EXPECT_EQ(Read(1, kValues), EBODRIV_OK);
    EXPECT_EQ(record.data, nullptr);
    EXPECT_EQ(record.count, 0);
    m.files.FailReadsFrom(m.data, 2 * 700000);
    EXPECT_EQ(Read(1, kValues), EBODRIV_NO_VALUE);
    EXPECT_EQ(host.live_blocks(), 0);
}

}  // namespace
