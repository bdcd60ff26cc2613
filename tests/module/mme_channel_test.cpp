// The channels of an MME channel set (tests/fixtures/mme/crash.chn) through
// IndGetValues: every channel attribute that carries something for this
// format, listed channels, the generated time channels and a channel whose
// file is missing; their local columns (explicit, time channels too); and
// their value sequences read whole and in portions.
#include <cfloat>
#include <climits>
#include <ostream>

#include "boundary.h"
#include "crash_set.h"
#include "value_access.h"

namespace ebotest {
namespace {

constexpr double NV = kDoubleNoValue;

// The time of sample i of a time channel, computed as the driver does.
double TimeAt(double start, double interval, int i) {
    return start + static_cast<double>(i) * interval;
}
double HeadTime(int i) {
    return TimeAt(-0.03, 0.0001, i);
}
double ChestTime(int i) {
    return TimeAt(0.002, -0.001, i);
}

// The values of every channel as the host receives them.
std::vector<double> CrashValues(int32_t channel) {
    switch (channel) {
        case kHeadX:
            return {0.125, 0.25, 0.0, 1.0};  // a sample of 0.0 stays 0.0
        case kHeadY:
            // "***" holds no number; the file ends one line short of its count.
            return {0.5, NV, -1.5, NV};
        case kChest:
            // 1.5D1, "  +2  ", "-", ".", "3e-1,ignored"; a surplus line is ignored.
            return {15.0, 2.0, 0.0, 0.0, 0.3};
        case kTimeHead:
            return {HeadTime(0), HeadTime(1), HeadTime(2), HeadTime(3)};
        case kTimeChest:
            return {ChestTime(0), ChestTime(1), ChestTime(2), ChestTime(3), ChestTime(4)};
        default:
            return {};  // kMissing, kTimeMissing
    }
}

class MmeChannelTest : public BoundaryTest {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        ASSERT_EQ(d_.Open(Fixture("mme/crash.chn")), EBODRIV_OK);
    }

    Driver d_;
};

struct AttributeCase {
    const char *entity;
    int32_t channel;
    const char *attribute;
    int32_t type;      // kUntouchedType: the record stays as passed
    const char *text;  // DT_STRING
    double number;     // DT_SHORT, DT_LONG, DT_DOUBLE
    int32_t code = EBODRIV_OK;
};

std::ostream &operator<<(std::ostream &os, const AttributeCase &c) {
    return os << c.entity << " " << c.channel << " " << c.attribute;
}

class MmeAttributeTest : public MmeChannelTest,
                         public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(MmeAttributeTest, DeliversTheReaderAnswerTyped) {
    const AttributeCase &c = GetParam();
    OwnedId id = InstanceAt(d_, c.entity, c.channel);
    ValueRecord record(c.attribute);
    EXPECT_EQ(GetValues(d_, id.get(), record), c.code);
    ASSERT_EQ(record.type(), c.type);
    if (c.type == kUntouchedType) return;
    ExpectOneValue(record, c.type, c.text, c.number);
}

constexpr int32_t S = EBODRIV_DT_STRING, H = EBODRIV_DT_SHORT, L = EBODRIV_DT_LONG,
                  D = EBODRIV_DT_DOUBLE, U = kUntouchedType;
const char *const C = "EBOChannel";
const char *const LC = "localcolumn";

INSTANTIATE_TEST_SUITE_P(
    Channel, MmeAttributeTest,
    ::testing::Values(
        AttributeCase{C, kHeadX, "name", S, "11HEAD0000ACXA", 0},
        AttributeCase{C, kHeadY, "name", S, "Head acceleration Y", 0},
        AttributeCase{C, kTimeChest, "name", S, "Time,Start:0.002,SampleRate=-0.001", 0},
        // The first non-empty "Comments" line of the channel file.
        AttributeCase{C, kHeadX, "description", S, "first comment", 0},
        AttributeCase{C, kHeadY, "description", S, "", 0},
        AttributeCase{C, kMissing, "description", S, "", 0},
        AttributeCase{C, kTimeHead, "description", S, "", 0},
        AttributeCase{C, kHeadX, "unit_string", S, "g", 0},
        AttributeCase{C, kChest, "unit_string", S, "mm", 0},
        AttributeCase{C, kMissing, "unit_string", S, "", 0},
        AttributeCase{C, kTimeMissing, "unit_string", S, "s", 0},
        AttributeCase{C, kTimeHead, "filename", S, "", 0},
        AttributeCase{C, kHeadX, "no_of_values", L, nullptr, 4},
        AttributeCase{C, kChest, "no_of_values", L, nullptr, 5},  // 5.9 truncated
        AttributeCase{C, kMissing, "no_of_values", L, nullptr, 0},
        AttributeCase{C, kTimeChest, "no_of_values", L, nullptr, 5},
        AttributeCase{C, kTimeMissing, "no_of_values", L, nullptr, 0},
        AttributeCase{C, kTimeHead, "channelnumber", L, nullptr, 5},
        // The real extent: a 0.0 sample counts, no-values do not.
        AttributeCase{C, kHeadX, "minimum", D, nullptr, 0.0},
        AttributeCase{C, kHeadX, "maximum", D, nullptr, 1.0},
        AttributeCase{C, kHeadY, "minimum", D, nullptr, -1.5},
        AttributeCase{C, kHeadY, "maximum", D, nullptr, 0.5},
        AttributeCase{C, kChest, "minimum", D, nullptr, 0.0},
        AttributeCase{C, kChest, "maximum", D, nullptr, 15.0},
        // A time channel: its first and last time, swapped for a negative interval.
        AttributeCase{C, kTimeHead, "minimum", D, nullptr, HeadTime(0)},
        AttributeCase{C, kTimeHead, "maximum", D, nullptr, HeadTime(3)},
        AttributeCase{C, kTimeChest, "minimum", D, nullptr, ChestTime(4)},
        AttributeCase{C, kTimeChest, "maximum", D, nullptr, ChestTime(0)},
        // Without values: the answers of a header-file channel without values.
        AttributeCase{C, kMissing, "minimum", D, nullptr, DBL_MAX},
        AttributeCase{C, kMissing, "maximum", D, nullptr, -DBL_MAX},
        AttributeCase{C, kTimeMissing, "minimum", D, nullptr, DBL_MAX},
        AttributeCase{C, kTimeMissing, "maximum", D, nullptr, -DBL_MAX},
        // The marker of the no-value places; 0.0 is a sample.
        AttributeCase{C, kHeadY, "novalue", D, nullptr, DBL_MAX},
        AttributeCase{C, kTimeHead, "novalue", D, nullptr, DBL_MAX},
        AttributeCase{C, kHeadX, "datatype", S, "DT_DOUBLE", 0},
        AttributeCase{C, kTimeHead, "datatype", S, "DT_DOUBLE", 0},
        AttributeCase{C, kTimeHead, "chndatatype", S, "REAL64", 0},
        // A time channel holds times, the listed channels plain numbers.
        AttributeCase{C, kTimeHead, "display", S, "time", 0},
        AttributeCase{C, kTimeMissing, "display", S, "time", 0},
        AttributeCase{C, kHeadX, "display", S, "numeric", 0},
        AttributeCase{C, kMissing, "display", S, "numeric", 0},
        // The numbered attribute values the format does not have.
        AttributeCase{C, kHeadX, "ChnAttrVal1", D, nullptr, NV},
        AttributeCase{C, kHeadX, "chnattrval6", D, nullptr, NV},
        AttributeCase{C, kTimeChest, "ChnAttrVal3", D, nullptr, NV},
        AttributeCase{C, kMissing, "ChnAttrVal2", D, nullptr, NV},
        AttributeCase{C, kHeadX, "ChnAttrInt1", L, nullptr, 0},
        AttributeCase{C, kHeadX, "ChnAttrTxt2", S, "", 0},
        AttributeCase{C, kHeadX, "bitmask", L, nullptr, 0},
        AttributeCase{C, kHeadX, "storage_mode", S, "", 0},
        AttributeCase{C, kHeadX, "monotone", S, "", 0},
        AttributeCase{C, kHeadX, "novalues", S, "", 0},
        AttributeCase{C, kHeadX, "rank", L, nullptr, 0},
        AttributeCase{C, kTimeHead, "separator_char", U, nullptr, 0, EBODRIV_NO_VALUE},
        AttributeCase{C, kHeadX, "decimal_char", U, nullptr, 0, EBODRIV_NO_VALUE},
        // Local columns: explicit for every channel, time channels included,
        // so none has generation parameters.
        AttributeCase{LC, kHeadX, "sequence_representation", S, "explicit", 0},
        AttributeCase{LC, kTimeHead, "sequence_representation", S, "explicit", 0},
        AttributeCase{LC, kMissing, "sequence_representation", S, "explicit", 0},
        AttributeCase{LC, kTimeChest, "generation_parameters", U, nullptr, 0},
        AttributeCase{LC, kHeadX, "generation_parameters", U, nullptr, 0},
        AttributeCase{LC, kTimeHead, "independent", H, nullptr, 0},
        AttributeCase{LC, kTimeChest, "minimum", D, nullptr, ChestTime(4)},
        AttributeCase{LC, kHeadY, "maximum", D, nullptr, 0.5},
        AttributeCase{LC, kMissing, "maximum", D, nullptr, -DBL_MAX},
        AttributeCase{LC, kTimeHead, "name", S, "Time,Start:-0.03,SampleRate=0.0001", 0},
        AttributeCase{"submatrix", kChest, "number_of_rows", L, nullptr, 5},
        AttributeCase{"submatrix", kTimeMissing, "number_of_rows", L, nullptr, 0}));

TEST_F(MmeChannelTest, ChannelFilesLieBesideTheList) {
    OwnedId channel = InstanceAt(d_, "EBOChannel", kMissing);
    ValueRecord filename("filename");
    EXPECT_EQ(GetValues(d_, channel.get(), filename), EBODRIV_OK);
    // The full path of the list with the channel number in place of "chn",
    // whether the file exists or not.
    const std::string name = filename.Text(0);
    ASSERT_GE(name.size(), 9u);
    EXPECT_EQ(name.substr(name.size() - 9), "crash.004");
}

// Every column, time channels included, refers to the value sequence, the
// submatrix and the channel of its own position.
TEST_F(MmeChannelTest, LocalColumnsReferToTheirSequences) {
    for (int32_t p : {kHeadX, kMissing, kTimeHead, kTimeMissing}) {
        OwnedId column = InstanceAt(d_, "localcolumn", p);
        OwnedId sequence = InstanceAt(d_, "double_sequence", p);
        OwnedId sub = InstanceAt(d_, "submatrix", p);
        OwnedId channel = InstanceAt(d_, "EBOChannel", p);
        const struct {
            const char *attribute;
            const ToInstExIdDa *target;
        } links[] = {{"values", sequence.get()},
                     {"submatrix", sub.get()},
                     {"measurement_quantity", channel.get()}};
        for (const auto &link : links) {
            ValueRecord record(link.attribute);
            EXPECT_EQ(GetValues(d_, column.get(), record), EBODRIV_OK);
            ASSERT_EQ(record.type(), EBODRIV_DT_INSTANCE) << p << " " << link.attribute;
            ASSERT_EQ(record.count(), 1);
            EXPECT_STREQ(record.Id(0)->entity, link.target->entity);
            EXPECT_EQ(record.Id(0)->key, link.target->key) << p << " " << link.attribute;
        }
    }
}

class MmeSequenceTest : public MmeChannelTest, public ::testing::WithParamInterface<int32_t> {};

// Whole, and in portions of every size from 1 up: the same values, each
// request reading only its range.
TEST_P(MmeSequenceTest, WholeAndInPortions) {
    const int32_t p = GetParam();
    const std::vector<double> expected = CrashValues(p);
    const int32_t total = static_cast<int32_t>(expected.size());
    int32_t code = -1;
    EXPECT_EQ(SequenceValues(d_, p, 1, INT_MAX, &code), expected);
    EXPECT_EQ(code, EBODRIV_OK);
    for (int32_t portion = 1; portion <= total; ++portion) {
        std::vector<double> joined;
        for (int32_t start = 1; start <= total; start += portion) {
            std::vector<double> part = SequenceValues(d_, p, start, portion, &code);
            EXPECT_EQ(code, EBODRIV_OK);
            joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_EQ(joined, expected) << "portions of " << portion;
    }
    // Read backwards, each value alone.
    for (int32_t i = total; i >= 1; --i)
        EXPECT_EQ(SequenceValues(d_, p, i, 1), std::vector<double>{expected[size_t(i) - 1]});

    // Nothing past the last value, and nothing for a channel without values;
    // neither is an error.
    OwnedId id = InstanceAt(d_, "double_sequence", p);
    ValueRecord beyond("values", total + 1, 10);
    EXPECT_EQ(GetValues(d_, id.get(), beyond), EBODRIV_OK);
    EXPECT_EQ(beyond.type(), kUntouchedType);
}

INSTANTIATE_TEST_SUITE_P(Crash, MmeSequenceTest,
                         ::testing::Values(kHeadX, kHeadY, kChest, kMissing, kTimeHead, kTimeChest,
                                           kTimeMissing));

// The host's own double no-value default stands in every no-value place and
// in the numbered attribute values; the samples, 0.0 among them, stay.
TEST_F(MmeChannelTest, HostNoValueDefaultStandsInTheNoValuePlaces) {
    double minusOne = -1.0;
    ToValueDa novalue{};
    novalue.data = &minusOne;
    novalue.type = EBODRIV_DT_DOUBLE;
    novalue.count = 1;
    novalue.attribute = "NOVALUE";
    Status st(EBODRIV_OK);
    Api().IndSetDefaults(d_, &novalue, 1, st.ptr());

    EXPECT_EQ(SequenceValues(d_, kHeadY, 1, 4), (std::vector<double>{0.5, -1.0, -1.5, -1.0}));
    EXPECT_EQ(SequenceValues(d_, kHeadX, 1, 4), CrashValues(kHeadX));
    OwnedId channel = InstanceAt(d_, "EBOChannel", kTimeHead);
    ValueRecord attribute("ChnAttrVal4");
    EXPECT_EQ(GetValues(d_, channel.get(), attribute), EBODRIV_OK);
    EXPECT_EQ(Doubles(attribute), std::vector<double>{-1.0});
}

}  // namespace
}  // namespace ebotest
