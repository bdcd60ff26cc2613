// An MME channel set through IndGetValues (tests/fixtures/values/sled.chn):
// samples reach the host as read, 0.0 included; a data line without a number
// and the places past a file's last data line are no-values; the numbered
// channel attribute values, which the format does not have, are the default;
// the extent is the real one; a generated time channel's values are its
// times.
#include <cfloat>

#include "boundary.h"
#include "value_access.h"

namespace ebotest {
namespace {

// sled.chn: two listed channels, then one time channel per timing.
enum SledChannel { kSled = 0, kBelt = 1, kSledTime = 2, kBeltTime = 3 };
constexpr double NV = kDoubleNoValue;

class MmeValuesTest : public BoundaryTest {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        ASSERT_EQ(d_.Open(Fixture("values/sled.chn")), EBODRIV_OK);
    }

    double Number(const char *entity, int32_t index, const char *attribute) {
        OwnedId id = InstanceAt(d_, entity, index);
        ValueRecord record(attribute);
        EXPECT_EQ(GetValues(d_, id.get(), record), EBODRIV_OK);
        const std::vector<double> values = Doubles(record);
        if (values.size() != 1) {
            ADD_FAILURE() << attribute << ": " << values.size() << " values";
            return 0.0;
        }
        return values[0];
    }

    Driver d_;
};

TEST_F(MmeValuesTest, SamplesAsReadNoValuesAsTheDefault) {
    // 0.0, 2.5, a line without a number, -4.25, 0.0, and one place past the
    // last data line.
    const std::vector<double> sled = {0.0, 2.5, NV, -4.25, 0.0, NV};
    EXPECT_EQ(SequenceValues(d_, kSled, 1, 100), sled);
    std::vector<double> joined;
    for (int32_t start = 1; start <= 6; start += 4) {
        std::vector<double> part = SequenceValues(d_, kSled, start, 4);
        joined.insert(joined.end(), part.begin(), part.end());
    }
    EXPECT_EQ(joined, sled);
    EXPECT_EQ(SequenceValues(d_, kBelt, 2, 5), (std::vector<double>{-0.5, 3.0}));
    EXPECT_EQ(CountValues(d_, InstanceAt(d_, "double_sequence", kSled).get(), "values"), 6);
}

TEST_F(MmeValuesTest, TimeChannelValuesAreItsTimes) {
    std::vector<double> times;
    for (int i = 0; i < 6; ++i) times.push_back(-0.002 + i * 0.001);
    EXPECT_EQ(SequenceValues(d_, kSledTime, 1, 6), times);
    EXPECT_EQ(SequenceValues(d_, kBeltTime, 3, 1), std::vector<double>{2 * 0.0005});

    OwnedId column = InstanceAt(d_, "localcolumn", kSledTime);
    ValueRecord representation("sequence_representation");
    EXPECT_EQ(GetValues(d_, column.get(), representation), EBODRIV_OK);
    EXPECT_EQ(representation.Text(0), "explicit");
}

TEST_F(MmeValuesTest, ExtentOfTheRealSamples) {
    EXPECT_EQ(Number("EBOChannel", kSled, "minimum"), -4.25);
    EXPECT_EQ(Number("EBOChannel", kSled, "maximum"), 2.5);
    EXPECT_EQ(Number("localcolumn", kBelt, "minimum"), -0.5);
    EXPECT_EQ(Number("localcolumn", kBelt, "maximum"), 3.0);
    EXPECT_EQ(Number("EBOChannel", kSledTime, "minimum"), -0.002);
    EXPECT_EQ(Number("EBOChannel", kSledTime, "maximum"), -0.002 + 5 * 0.001);
}

TEST_F(MmeValuesTest, NumberedAttributeValuesAreTheDefault) {
    for (const char *attribute :
         {"ChnAttrVal1", "ChnAttrVal2", "ChnAttrVal3", "ChnAttrVal4", "ChnAttrVal5", "ChnAttrVal6"})
        EXPECT_EQ(Number("EBOChannel", kBelt, attribute), NV) << attribute;
}

}  // namespace
}  // namespace ebotest
