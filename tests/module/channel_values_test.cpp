// The channel attribute values through IndGetValues: every attribute with its
// type on the rig measurement (tests/fixtures/values), the filling rule for
// starts other than 1, the data type names, the references, and the numbered
// attribute values cleaned of either no-value marker.
#include <cfloat>
#include <ostream>

#include "boundary.h"
#include "scratch_measurement.h"
#include "value_access.h"

namespace ebotest {
namespace {

// Channel positions of rig.dat (its ASCII section is left out).
enum RigChannel { kTime = 0, kSpeed = 1, kForce = 2, kPressure = 3, kOdd = 4, kPlain = 5 };

// Gives each test its own driver instance with rig.dat already open, so a default set in one test
// goes through an instance no other test holds.
class RigTest : public BoundaryTest {
protected:
    // The base class is set up before the driver is used. A failed open is a fatal failure, and
    // gtest then skips the test body instead of running it on a driver without its measurement.
    void SetUp() override {
        BoundaryTest::SetUp();
        ASSERT_EQ(d_.Open(Fixture("values/rig.dat")), EBODRIV_OK);
    }

    // Constructed with the fixture and destroyed after TearDown, so ids held by a test body are
    // released while the instance still exists.
    Driver d_;
};

// One expected answer, filled by position in the table below. The type decides whether text or
// number counts; the other holds a filler, nullptr or 0. The code stays last because only rows
// expecting something other than EBODRIV_OK spell it out.
struct ChannelCase {
    int32_t channel;
    const char *attribute;
    int32_t start;
    int32_t type;      // kUntouchedType: the record stays as passed
    const char *text;  // DT_STRING
    // One double serves every numeric type, since the integers in the table are small enough to be
    // held exactly.
    double number;     // DT_BYTE, DT_SHORT, DT_LONG, DT_LONGLONG, DT_DOUBLE
    // The code is independent of the type: a record may stay untouched although the call returns
    // EBODRIV_OK, as for "name" with start 0.
    int32_t code = EBODRIV_OK;
};

// gtest finds this through the namespace of ChannelCase and prints a failing parameter with it,
// for example "channel 1 name start 1", instead of the bytes of the struct.
std::ostream &operator<<(std::ostream &os, const ChannelCase &c) {
    return os << "channel " << c.channel << " " << c.attribute << " start " << c.start;
}

// The parameter comes in through WithParamInterface because RigTest already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class ChannelAttributeTest : public RigTest, public ::testing::WithParamInterface<ChannelCase> {};

// Asks for one attribute of one channel. The code is checked without stopping, so a wrong code
// still lets the type be reported; a wrong type stops the test, because the value would then be
// read as something it is not.
TEST_P(ChannelAttributeTest, DeliversTheReaderValueTyped) {
    const ChannelCase &c = GetParam();
    OwnedId id = InstanceAt(d_, "EBOChannel", c.channel);
    ValueRecord record(c.attribute, c.start);
    EXPECT_EQ(GetValues(d_, id.get(), record), c.code);
    ASSERT_EQ(record.type(), c.type);
    // Nothing was delivered, so there is no value to read; code and type are the whole
    // expectation.
    if (c.type == kUntouchedType) return;
    ExpectOneValue(record, c.type, c.text, c.number);
}

// Short names keep a table row on one line. U is not a type the driver delivers but the mark the
// record carries into the call, so finding it afterwards shows that the record was not filled.
constexpr int32_t S = EBODRIV_DT_STRING, B = EBODRIV_DT_BYTE, L = EBODRIV_DT_LONG,
                  D = EBODRIV_DT_DOUBLE, U = kUntouchedType;

// Attribute names match in any letter case ("name" and "NAME", "ChnAttrInt1" and "chnattrint5"),
// and texts keep their outer blanks. Channel numbers count from 1 while positions count from 0, so
// kSpeed, position 1, answers 2. An unknown name or an unanswered start leaves the record
// untouched with EBODRIV_OK; only the missing symbols give EBODRIV_NO_VALUE.
INSTANTIATE_TEST_SUITE_P(
    Rig, ChannelAttributeTest,
    ::testing::Values(ChannelCase{kSpeed, "name", 1, S, "Speed", 0},
                      ChannelCase{kSpeed, "NAME", 1, S, "Speed", 0},
                      ChannelCase{kSpeed, "description", 1, S, "Shaft speed", 0},
                      ChannelCase{kSpeed, "unit_string", 1, S, "1/min", 0},
                      ChannelCase{kSpeed, "bitmask", 1, L, nullptr, 65535},
                      ChannelCase{kSpeed, "no_of_values", 1, L, nullptr, 1000},
                      ChannelCase{kSpeed, "separator_char", 1, B, nullptr, ';'},
                      ChannelCase{kSpeed, "decimal_char", 1, B, nullptr, ','},
                      ChannelCase{kSpeed, "exponent_char", 1, B, nullptr, 'E'},
                      ChannelCase{kSpeed, "monotone", 1, S, "increasing", 0},
                      ChannelCase{kSpeed, "novalue", 1, D, nullptr, -999},
                      ChannelCase{kSpeed, "display", 1, S, "numeric", 0},
                      ChannelCase{kTime, "display", 1, S, "time", 0},
                      ChannelCase{kSpeed, "rank", 1, L, nullptr, 0},
                      ChannelCase{kForce, "rank", 1, L, nullptr, 0},
                      ChannelCase{kTime, "channelnumber", 1, L, nullptr, 1},
                      ChannelCase{kSpeed, "channelnumber", 1, L, nullptr, 2},
                      ChannelCase{kSpeed, "chndatatype", 1, S, "INT16", 0},
                      ChannelCase{kPlain, "chndatatype", 1, S, "", 0},
                      ChannelCase{kSpeed, "ChnAttrInt1", 1, L, nullptr, 11},
                      ChannelCase{kSpeed, "chnattrint5", 1, L, nullptr, 15},
                      ChannelCase{kSpeed, "ChnAttrTxt1", 1, S, " first text ", 0},
                      ChannelCase{kSpeed, "ChnAttrTxt2", 1, S, "second text", 0},
                      ChannelCase{kSpeed, "ChnAttrVal1", 1, D, nullptr, 1.5},
                      ChannelCase{kSpeed, "ChnAttrVal6", 1, D, nullptr, 6.5},
                      // The header value equals the channel's no-value.
                      ChannelCase{kSpeed, "ChnAttrVal3", 1, D, nullptr, kDoubleNoValue},
                      // Not in the header: the file's no-value (-999) stands there, also
                      // where the channel has a no-value of its own (Force: -1).
                      ChannelCase{kTime, "ChnAttrVal1", 1, D, nullptr, kDoubleNoValue},
                      ChannelCase{kForce, "ChnAttrVal2", 1, D, nullptr, kDoubleNoValue},
                      ChannelCase{kForce, "novalue", 1, D, nullptr, -1},
                      // The extent leaves the no-values out.
                      ChannelCase{kSpeed, "minimum", 1, D, nullptr, 0},
                      ChannelCase{kSpeed, "maximum", 1, D, nullptr, 999},
                      ChannelCase{kForce, "minimum", 1, D, nullptr, -100},
                      ChannelCase{kForce, "maximum", 1, D, nullptr, 149.5},
                      ChannelCase{kTime, "minimum", 1, D, nullptr, 10},
                      ChannelCase{kTime, "maximum", 1, D, nullptr, 509.5},
                      // The storage properties answer for any start, the others for 1.
                      ChannelCase{kSpeed, "storage_mode", 2, S, "CHANNEL", 0},
                      ChannelCase{kForce, "storage_mode", 0, S, "BLOCK", 0},
                      ChannelCase{kSpeed, "pointer_1st_val", 3, L, nullptr, 0},
                      ChannelCase{kPressure, "pointer_1st_val", 1, L, nullptr, 1},
                      ChannelCase{kForce, "offset_for_block", 2, L, nullptr, 8},
                      ChannelCase{kSpeed, "local_ascii_pointer", -1, L, nullptr, 7},
                      ChannelCase{kSpeed, "novalues", 9, S, "Yes", 0},
                      ChannelCase{kTime, "novalues", 1, S, "not_calculated", 0},
                      ChannelCase{kSpeed, "monotone", 2, U, nullptr, 0},
                      ChannelCase{kSpeed, "name", 0, U, nullptr, 0},
                      ChannelCase{kSpeed, "ChnAttrVal1", 2, U, nullptr, 0},
                      // A channel stored as text has no separator, decimal or exponent
                      // symbol without the header saying so.
                      ChannelCase{kTime, "separator_char", 1, U, nullptr, 0, EBODRIV_NO_VALUE},
                      ChannelCase{kTime, "decimal_char", 1, U, nullptr, 0, EBODRIV_NO_VALUE},
                      ChannelCase{kTime, "exponent_char", 1, U, nullptr, 0, EBODRIV_NO_VALUE},
                      // Names the channel does not have.
                      ChannelCase{kSpeed, "ChnAttrVal7", 1, U, nullptr, 0},
                      ChannelCase{kSpeed, "ChnAttrInt0", 1, U, nullptr, 0},
                      ChannelCase{kSpeed, "values", 1, U, nullptr, 0}));

struct DataTypeCase {
    int32_t channel;
    const char *name;
};

class ChannelDataTypeTest : public RigTest, public ::testing::WithParamInterface<DataTypeCase> {};

// "datatype" names the type the values are delivered in, while "chndatatype" gives the format from
// the header: Speed has "INT16" there and DT_SHORT here, and Plain has an empty format yet answers
// DT_DOUBLE.
TEST_P(ChannelDataTypeTest, NamesTheTypeThatHoldsTheValues) {
    OwnedId id = InstanceAt(d_, "EBOChannel", GetParam().channel);
    ValueRecord record("datatype");
    EXPECT_EQ(GetValues(d_, id.get(), record), EBODRIV_OK);
    ASSERT_EQ(record.type(), EBODRIV_DT_STRING);
    EXPECT_EQ(record.Text(0), GetParam().name);
}

// DT_UNKNOWN is an ordinary answer: for kOdd the call still has to return EBODRIV_OK and deliver a
// string.
INSTANTIATE_TEST_SUITE_P(Rig, ChannelDataTypeTest,
                         ::testing::Values(DataTypeCase{kTime, "DT_DOUBLE"},
                                           DataTypeCase{kSpeed, "DT_SHORT"},
                                           DataTypeCase{kForce, "DT_FLOAT"},
                                           DataTypeCase{kOdd, "DT_UNKNOWN"},
                                           DataTypeCase{kPlain, "DT_DOUBLE"}));

// Opens nothing by itself: each test writes its own measurement and opens it with its own driver.
class ScratchChannelTest : public BoundaryTest {};

// Every stored number format by name, in any letter case.
TEST_F(ScratchChannelTest, DataTypeNameOfEveryFormat) {
    // The order matters, because entry i becomes the channel at position i. Signed and unsigned
    // formats of one width share a name: INT16 and WORD16 both give DT_SHORT.
    const std::pair<const char *, const char *> kTypes[] = {
        {"REAL48", "DT_DOUBLE"}, {"INT16", "DT_SHORT"},     {"INT32", "DT_LONG"},
        {"WORD8", "DT_BYTE"},    {"WORD16", "DT_SHORT"},    {"WORD32", "DT_LONG"},
        {"REAL32", "DT_FLOAT"},  {"REAL64", "DT_DOUBLE"},   {"TWOC12", "DT_SHORT"},
        {"twoc16", "DT_SHORT"},  {"MSREAL32", "DT_UNKNOWN"}};
    ScratchMeasurement m;
    std::vector<std::vector<std::string>> channels;
    // The format doubles as the channel's name. The channels have length 0 and their data file is
    // not written here, so the type name has to come from the header alone.
    for (const auto &[format, name] : kTypes)
        channels.push_back(Channel(format, format, 0, "none.bin"));
    Driver d;
    ASSERT_EQ(d.Open(m.WriteHeader({}, channels)), EBODRIV_OK);
    for (size_t i = 0; i < std::size(kTypes); ++i) {
        OwnedId id = InstanceAt(d, "EBOChannel", static_cast<int32_t>(i));
        ValueRecord record("datatype");
        EXPECT_EQ(GetValues(d, id.get(), record), EBODRIV_OK);
        EXPECT_EQ(record.Text(0), kTypes[i].second) << kTypes[i].first;
    }
}

// The expected path is built by the same Fixture call as that of the opened header, so the answer
// must include the directory and not just the bare file name.
TEST_F(RigTest, FilenameIsTheDataFileBesideTheHeader) {
    OwnedId id = InstanceAt(d_, "EBOChannel", kSpeed);
    ValueRecord record("filename");
    EXPECT_EQ(GetValues(d_, id.get(), record), EBODRIV_OK);
    ASSERT_EQ(record.type(), EBODRIV_DT_STRING);
    EXPECT_EQ(record.Text(0), Fixture("values/rig.i16"));
}

// The expected keys come from ids fetched by position, and each reference must carry the key of
// the matching instance. Channel and column share position kForce, so a mix-up of the two entities
// shows only in their keys and entity names.
TEST_F(RigTest, IdAndReferencesCarryTheKeysOfTheirInstances) {
    OwnedId channel = InstanceAt(d_, "EBOChannel", kForce);
    OwnedId column = InstanceAt(d_, "localcolumn", kForce);
    OwnedId measurement = InstanceAt(d_, "EBOMatrix", 0);

    ValueRecord id("id");
    EXPECT_EQ(GetValues(d_, channel.get(), id), EBODRIV_OK);
    ASSERT_EQ(id.type(), EBODRIV_DT_LONGLONG);
    EXPECT_EQ(id.At<int64_t>(0), static_cast<int64_t>(channel->key));

    ValueRecord columns("local_columns");
    EXPECT_EQ(GetValues(d_, channel.get(), columns), EBODRIV_OK);
    ASSERT_EQ(columns.type(), EBODRIV_DT_INSTANCE);
    // Fatal, because Id(0) below needs an element to read.
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns.Id(0)->key, column->key);
    EXPECT_NE(columns.Id(0)->key, channel->key);
    EXPECT_STREQ(columns.Id(0)->entity, "localcolumn");
    EXPECT_STREQ(Host().EboHostIdName(columns.Id(0)), "Force");

    ValueRecord owner("measurement");
    EXPECT_EQ(GetValues(d_, channel.get(), owner), EBODRIV_OK);
    ASSERT_EQ(owner.type(), EBODRIV_DT_INSTANCE);
    ASSERT_EQ(owner.count(), 1);
    EXPECT_EQ(owner.Id(0)->key, measurement->key);
    EXPECT_STREQ(Host().EboHostIdName(owner.Id(0)), "rig");
}

// An id whose key the driver never gave addresses position 0.
TEST_F(RigTest, ForeignKeyAddressesTheFirstChannel) {
    // Starts from Speed, position 1, so that the answer "Time" can only come from the fallback to
    // position 0 and not from the id's former key.
    OwnedId channel = InstanceAt(d_, "EBOChannel", kSpeed);
    // A shallow copy: its pointers still belong to channel, which must outlive it and is the one
    // that releases them.
    ToInstExIdDa foreign = *channel;
    foreign.key = 0x7FFFFFF0u;
    ValueRecord record("name");
    EXPECT_EQ(GetValues(d_, &foreign, record), EBODRIV_OK);
    EXPECT_EQ(record.Text(0), "Time");
}

// After a Refresh that dropped channels, an id of a position the file no
// longer has gets the neutral answers; the extent is that of a channel
// without values.
TEST_F(ScratchChannelTest, PositionBeyondTheChannelsAfterRefresh) {
    ScratchMeasurement m;
    m.WriteData("v.r32", LittleEndian<float>({1.0f, 2.0f}));
    const std::string path =
        m.WriteHeader({}, {Channel("a", "REAL32", 2, "v.r32"), Channel("b", "REAL32", 2, "v.r32")});
    Driver d;
    ASSERT_EQ(d.Open(path), EBODRIV_OK);
    // Both ids must be taken while the file still has two channels; the refresh below then leaves
    // them pointing at a position that is gone.
    OwnedId channel = InstanceAt(d, "EBOChannel", 1);
    OwnedId column = InstanceAt(d, "localcolumn", 1);
    m.WriteHeader({}, {Channel("a", "REAL32", 2, "v.r32")});
    // Fatal, because everything below assumes that the driver now sees a single channel.
    ASSERT_EQ(Api().IndRefresh(d), 1);

    ValueRecord name("name"), rows("no_of_values"), minimum("minimum"), maximum("maximum");
    for (ValueRecord *r : {&name, &rows, &minimum, &maximum})
        EXPECT_EQ(GetValues(d, channel.get(), *r), EBODRIV_OK) << r->record().attribute;
    EXPECT_EQ(name.Text(0), "");
    EXPECT_EQ(rows.At<int32_t>(0), 0);
    // A minimum of DBL_MAX above a maximum of -DBL_MAX is an inverted range no real values can
    // produce, so it is distinct from an extent of 0 to 0.
    EXPECT_EQ(Doubles(minimum), std::vector<double>{DBL_MAX});
    EXPECT_EQ(Doubles(maximum), std::vector<double>{-DBL_MAX});
    ValueRecord columnMaximum("maximum");
    EXPECT_EQ(GetValues(d, column.get(), columnMaximum), EBODRIV_OK);
    EXPECT_EQ(Doubles(columnMaximum), std::vector<double>{-DBL_MAX});
    // The remaining channel is unharmed: from start 1, two values are read, the 1.0 and 2.0
    // written above.
    EXPECT_EQ(SequenceValues(d, 0, 1, 2), (std::vector<double>{1.0, 2.0}));
    OwnedId sequence = InstanceAt(d, "double_sequence", 0);
    // The id for the vanished sequence is assembled from the entity of the one at position 0 and
    // the old channel's key. Unlike the attributes above, its values get no neutral answer: the
    // record stays untouched, still with EBODRIV_OK.
    ToInstExIdDa gone = *sequence;
    gone.key = channel->key;  // a key of position 1
    ValueRecord values("values", 1, 2);
    EXPECT_EQ(GetValues(d, &gone, values), EBODRIV_OK);
    EXPECT_EQ(values.type(), kUntouchedType);
}

// The lock wins even over an attribute that would otherwise be answered, "maximum" being 999 for
// this channel, and it is not reported as an error.
TEST_F(RigTest, LockedRecordIsLeftAsPassed) {
    OwnedId channel = InstanceAt(d_, "EBOChannel", kSpeed);
    ValueRecord record("maximum");
    record.ptr()->flags = EBODRIV_FLAG_LOCKED;
    EXPECT_EQ(GetValues(d_, channel.get(), record), EBODRIV_OK);
    EXPECT_EQ(record.type(), kUntouchedType);
    EXPECT_EQ(record.record().data, nullptr);
    record.ptr()->type = 0;
}

// The host's own double no-value default replaces the markers from then on.
TEST_F(RigTest, HostNoValueDefaultReplacesTheMarkers) {
    double zero = 0.0;
    ToValueDa novalue{};
    novalue.data = &zero;
    novalue.type = EBODRIV_DT_DOUBLE;
    novalue.count = 1;
    novalue.attribute = "NOVALUE";
    Status st(EBODRIV_OK);
    // Has to come before the reads: without it ChnAttrVal3 answers kDoubleNoValue, as the table
    // above expects.
    Api().IndSetDefaults(d_, &novalue, 1, st.ptr());

    OwnedId channel = InstanceAt(d_, "EBOChannel", kSpeed);
    ValueRecord attribute("ChnAttrVal3");
    EXPECT_EQ(GetValues(d_, channel.get(), attribute), EBODRIV_OK);
    EXPECT_EQ(Doubles(attribute), std::vector<double>{0.0});
    // Starts count from 1 and Speed counts up from 0, so start 10 gives 9 and start 12 gives 11.
    // The value between them is a no-value and arrives as the host's 0.0.
    EXPECT_EQ(SequenceValues(d_, kSpeed, 10, 3), (std::vector<double>{9, 0.0, 11}));
}

}  // namespace
}  // namespace ebotest
