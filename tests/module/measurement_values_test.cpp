// The measurement's attribute values through IndGetValues: header properties
// with their types, the date and time read by the header's time format, and
// the relation lists to channels, submatrices and data-set comments.
#include "boundary.h"
#include "scratch_header.h"
#include "value_access.h"

#include <climits>
#include <ostream>

namespace ebotest {
namespace {

// Asks for attributes of one measurement and checks the type, count and contents of the record
// that comes back. SetUp opens the brake test fixture and keeps the id of its EBOMatrix instance,
// which Get then uses for the requests of the tests built on this fixture. A request names an
// attribute, a start counted from 1 and, for lists, a number of entries. A refused request mostly
// still answers EBODRIV_OK, so the tests recognise it by a record type that is still
// kUntouchedType. DateTextTest stands apart and writes its own small headers to vary the time
// format.
class MeasurementValuesTest : public BoundaryTest {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so the tests can rely
        // on an open driver and a valid measurement_.
        ASSERT_EQ(d_.Open(path_), EBODRIV_OK);
        Status st;
        std::vector<OwnedId> ids = GetInstances(d_, "EBOMatrix", 0, 1, st.ptr());
        ASSERT_EQ(ids.size(), 1u);
        measurement_ = std::move(ids[0]);
    }
    void TearDown() override {
        // Members are destroyed only after TearDown, so the id is given back here, before the base
        // fixture finishes and while the driver is still open.
        measurement_.reset();
        BoundaryTest::TearDown();
    }

    // IndGetValues on the measurement (or on id); the record starts marked
    // untouched.
    int32_t Get(ValueRecord &record, ToInstExIdDa *id = nullptr) {
        // A null id stands for the measurement, so a test that wants to send a null id has to call
        // IndGetValues directly.
        return GetValues(d_, id != nullptr ? id : measurement_.get(), record);
    }

    // Lists the keys of the first six instances of an entity in listing order, so that index p is
    // the instance at position p counted from 0. The keys are copied out because the ids are
    // released when the loop ends.
    std::vector<uint32_t> ChannelKeys(const char *entity) {
        Status st;
        std::vector<uint32_t> keys;
        for (const OwnedId &id : GetInstances(d_, entity, 0, 6, st.ptr())) keys.push_back(id->key);
        return keys;
    }

    static std::vector<uint32_t> Keys(const ValueRecord &record) {
        std::vector<uint32_t> keys;
        // Each entry is dereferenced, so this must not be used on a list that may hold an empty
        // reference, such as a comment list with a failed id.
        for (int32_t i = 0; i < record.count(); ++i) keys.push_back(record.Id(i)->key);
        return keys;
    }
    static std::vector<std::string> Names(const ValueRecord &record) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < record.count(); ++i) names.push_back(InstanceName(record.Id(i)));
        return names;
    }

    // Also the expected value of the filename attribute, which has to come back exactly as it was
    // passed to Open.
    const std::string path_ = Fixture("instances_brake_test.dat");
    Driver d_;
    OwnedId measurement_;
};

// One attribute and its expected value. The type decides which of text and number counts; the rows
// set the other to nullptr or 0.
struct AttributeCase {
    const char *attribute;
    int32_t type;
    const char *text;  // DT_STRING
    double number;     // DT_LONG, DT_LONGLONG, DT_DOUBLE, DT_DATE seconds
};

// Lets the test framework name the attribute in its messages instead of dumping the bytes of the
// struct.
std::ostream &operator<<(std::ostream &os, const AttributeCase &c) {
    return os << c.attribute;
}

class MeasurementAttributeTest : public MeasurementValuesTest,
                                 public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(MeasurementAttributeTest, DeliversTheHeaderValueTyped) {
    const AttributeCase &c = GetParam();
    ValueRecord record(c.attribute);
    EXPECT_EQ(Get(record), EBODRIV_OK);
    // Both expected values are passed on, and the type tells the helper which to compare. For TIME
    // the number is 8 * 3600 + 15 * 60 + 30 = 29730, the seconds since midnight; date is 731994
    // whole days of 86400 seconds, without the time of day.
    ExpectOneValue(record, c.type, c.text, c.number);
}

// The rows NAME and TIME show that case does not matter in attribute names, and description and
// Title are two names for the same text.
INSTANTIATE_TEST_SUITE_P(
    Header, MeasurementAttributeTest,
    ::testing::Values(AttributeCase{"name", EBODRIV_DT_STRING, "instances_brake_test", 0},
                      AttributeCase{"NAME", EBODRIV_DT_STRING, "instances_brake_test", 0},
                      AttributeCase{"description", EBODRIV_DT_STRING, "Brake test run 12", 0},
                      AttributeCase{"Title", EBODRIV_DT_STRING, "Brake test run 12", 0},
                      AttributeCase{"author", EBODRIV_DT_STRING, "J. Doe", 0},
                      AttributeCase{"origin_keyword", EBODRIV_DT_STRING, "WINDOWS Test Bench 4.2",
                                    0},
                      AttributeCase{"revision_number", EBODRIV_DT_STRING, "Rev 7", 0},
                      AttributeCase{"time_format", EBODRIV_DT_STRING, "dd.mm.yyyy hh:nn:ss", 0},
                      AttributeCase{"novalue", EBODRIV_DT_DOUBLE, nullptr, -999.5},
                      AttributeCase{"byte_order", EBODRIV_DT_STRING, "High -> Low", 0},
                      AttributeCase{"font_name", EBODRIV_DT_STRING, "Courier New", 0},
                      AttributeCase{"font_size", EBODRIV_DT_LONG, nullptr, 10},
                      AttributeCase{"prop_font_name", EBODRIV_DT_STRING, "Arial", 0},
                      AttributeCase{"prop_font_size", EBODRIV_DT_LONG, nullptr, 12},
                      AttributeCase{"addtxt1", EBODRIV_DT_STRING, "extra one", 0},
                      AttributeCase{"addtxt4", EBODRIV_DT_STRING, "extra four", 0},
                      // 19.02.2004 and 08:15:30 by the format dd.mm.yyyy hh:nn:ss.
                      AttributeCase{"date", EBODRIV_DT_DATE, nullptr, 63244281600.0},
                      AttributeCase{"TIME", EBODRIV_DT_DATE, nullptr, 29730.0}));

TEST_F(MeasurementValuesTest, PathAndIdOfTheMeasurement) {
    ValueRecord filename("filename"), id("id");
    EXPECT_EQ(Get(filename), EBODRIV_OK);
    EXPECT_EQ(filename.Text(0), path_);
    EXPECT_EQ(Get(id), EBODRIV_OK);
    // The type is asserted first because At reads the value as the type it is told; the key is
    // then compared after widening to 64 bits.
    ASSERT_EQ(id.type(), EBODRIV_DT_LONGLONG);
    EXPECT_EQ(id.At<int64_t>(0), static_cast<int64_t>(measurement_->key));
}

TEST_F(MeasurementValuesTest, SingleValuesNeedStartOneAndKnownNames) {
    // A single value has one position, 1. Starts before and after it are answered with success and
    // an unwritten record, so the host has to look at the type to know whether a value came.
    for (int32_t start : {0, 2, -1}) {
        ValueRecord record("name", start);
        EXPECT_EQ(Get(record), EBODRIV_OK);
        EXPECT_EQ(record.type(), kUntouchedType) << "start " << start;
    }
    ValueRecord unknown("colour"), nameless(nullptr);
    EXPECT_EQ(Get(unknown), EBODRIV_OK);
    EXPECT_EQ(unknown.type(), kUntouchedType);
    EXPECT_EQ(Get(nameless), EBODRIV_OK);
    EXPECT_EQ(nameless.type(), kUntouchedType);
}

TEST_F(MeasurementValuesTest, IdsWithoutAnEntityAreNoInstance) {
    // Carries the measurement's real key but no entity name: the key alone does not identify an
    // instance.
    ToInstExIdDa nameless{nullptr, nullptr, measurement_->key};
    ValueRecord record("name");
    Status st(7);
    // Get would replace the null id by the measurement, so this request is made by hand, including
    // the marking of the record. The status code of 7 likewise shows that the export writes its
    // OK.
    record.ptr()->type = kUntouchedType;
    Api().IndGetValues(d_, nullptr, record.ptr(), st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    EXPECT_EQ(record.type(), kUntouchedType);
    EXPECT_EQ(Get(record, &nameless), EBODRIV_OK);
    EXPECT_EQ(record.type(), kUntouchedType);

    // Nor do they count any value.
    for (ToInstExIdDa *id : {static_cast<ToInstExIdDa *>(nullptr), &nameless}) {
        HostString name("name");
        // Starts at 5 so that the 0 below is known to have been written and not merely left.
        int32_t count = 5;
        st.set_code(7);
        Api().IndCountValues(d_, id, name.ptr(), &count, st.ptr());
        EXPECT_EQ(count, 0);
        EXPECT_EQ(st.code(), EBODRIV_OK);
    }

    // And a missing record is not written.
    st.set_code(7);
    Api().IndGetValues(d_, measurement_.get(), nullptr, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
}

// A request for part of a relation list and its outcome. An empty list and an untouched record are
// different answers: with six channels, start 3 for 0 entries delivers an instance list of length
// 0, while start 7 leaves the record as it was.
struct RangeCase {
    const char *attribute;
    int32_t start;
    int32_t requested;
    std::vector<int32_t> positions;  // of the references; empty list delivered
    bool untouched;                  // the record is left as it was
};

std::ostream &operator<<(std::ostream &os, const RangeCase &c) {
    return os << c.attribute << " from " << c.start << " for " << c.requested;
}

class ChannelListTest : public MeasurementValuesTest,
                        public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ChannelListTest, ReferencesThePositionsOfTheRange) {
    const RangeCase &c = GetParam();
    // This comparison is exact although the attribute lookup ignores case; a row spelling
    // submatrices with capitals would be checked against the channel keys.
    const bool submatrices = std::string(c.attribute) == "submatrices";
    const std::vector<uint32_t> keys = ChannelKeys(submatrices ? "submatrix" : "EBOChannel");
    ValueRecord record(c.attribute, c.start, c.requested);
    EXPECT_EQ(Get(record), EBODRIV_OK);
    // Has to come before the type check, since an untouched record never becomes an instance list.
    if (c.untouched) {
        EXPECT_EQ(record.type(), kUntouchedType);
        return;
    }
    ASSERT_EQ(record.type(), EBODRIV_DT_INSTANCE);
    std::vector<uint32_t> expected;
    // start counts from 1 and positions from 0: start 5 for 10 entries is cut at the sixth channel
    // and expects keys[4] and keys[5].
    for (int32_t p : c.positions) expected.push_back(keys[p]);
    EXPECT_EQ(Keys(record), expected);
    // An empty list has no first reference to look at.
    if (record.count() > 0) {
        EXPECT_STREQ(record.Id(0)->entity, submatrices ? "submatrix" : "EBOChannel");
    }
}

// Start 2 for INT32_MAX entries would pass the largest int32_t if the two were simply added; the
// expected answer is the five channels from position 1 on. Negative lengths count as empty, but a
// start below 1 is refused even at INT32_MIN.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ChannelListTest,
    ::testing::Values(RangeCase{"measurement_quantities", 1, 10, {0, 1, 2, 3, 4, 5}, false},
                      RangeCase{"measurement_quantities", 5, 10, {4, 5}, false},
                      RangeCase{"Measurement_Quantities", 2, 2, {1, 2}, false},
                      RangeCase{"measurement_quantities", 6, 1, {5}, false},
                      // The end of the range is computed without overflow.
                      RangeCase{"measurement_quantities", 2, INT32_MAX, {1, 2, 3, 4, 5}, false},
                      RangeCase{"measurement_quantities", 3, 0, {}, false},
                      RangeCase{"measurement_quantities", 3, -4, {}, false},
                      RangeCase{"measurement_quantities", 7, 1, {}, true},
                      RangeCase{"measurement_quantities", 0, 3, {}, true},
                      RangeCase{"measurement_quantities", INT32_MIN, 3, {}, true},
                      RangeCase{"submatrices", 1, 3, {0, 1, 2}, false},
                      RangeCase{"submatrices", 4, INT32_MAX, {3, 4, 5}, false},
                      RangeCase{"submatrices", -1, 3, {}, true}));

TEST_F(MeasurementValuesTest, ChannelsAndSubmatricesAreDistinctInstances) {
    ValueRecord channels("measurement_quantities", 1, 6), submatrices("submatrices", 1, 6);
    Get(channels);
    Get(submatrices);
    // The counts are asserted before the loop because it reads six references from both records.
    ASSERT_EQ(channels.count(), 6);
    ASSERT_EQ(submatrices.count(), 6);
    for (int32_t i = 0; i < 6; ++i) EXPECT_NE(channels.Id(i)->key, submatrices.Id(i)->key);
    EXPECT_EQ(Names(channels),
              (std::vector<std::string>{"Time", "Speed", "Pressure", "Pedal", "Temp", "Yaw"}));
}

TEST_F(MeasurementValuesTest, AChannelListIsAllOrNothingWhenAnIdFails) {
    for (const char *attribute : {"measurement_quantities", "submatrices"}) {
        // SetUp has already made ids, so the counters are cleared first; the numbers checked below
        // then belong to this request alone.
        Host().EboHostResetCalls();
        Host().EboHostFailCreateIdAt(3);
        ValueRecord record(attribute, 1, 6);
        // The host gives no id and no reason: reported as lack of memory,
        // and the two ids made before go back to the host.
        EXPECT_EQ(Get(record), EBODRIV_NO_MEMORY) << attribute;
        EXPECT_EQ(record.type(), kUntouchedType);
        // The third creation is the one that fails and no fourth is tried, so three calls were
        // made and the two ids that succeeded are deleted.
        EXPECT_EQ(Host().EboHostCalls(EBOHOST_CREATE_ID), 3);
        EXPECT_EQ(Host().EboHostCalls(EBOHOST_DELETE_ID), 2);
    }
    // The next request succeeds with the same keys as before.
    ValueRecord again("measurement_quantities", 1, 6);
    EXPECT_EQ(Get(again), EBODRIV_OK);
    EXPECT_EQ(Keys(again), ChannelKeys("EBOChannel"));
}

TEST_F(MeasurementValuesTest, ReferencesARecordCannotTakeGoBackToTheHost) {
    // No block for the list, or a locked record: the ids made for it are
    // released (the fixture checks that none is left alive).
    for (const char *attribute : {"measurement_quantities", "submatrices", "dataset_comments"}) {
        // Makes the next array allocation fail, after which the ids have nowhere to go. Unlike a
        // failed id, this still answers EBODRIV_OK, and the record says unknown with no values.
        Host().EboHostFailDaNewAt(1);
        ValueRecord noBlock(attribute, 1, 6);
        EXPECT_EQ(Get(noBlock), EBODRIV_OK) << attribute;
        EXPECT_EQ(noBlock.type(), EBODRIV_DT_UNKNOWN);
        EXPECT_EQ(noBlock.count(), 0);

        ValueRecord locked(attribute, 1, 6);
        // A locked record may not be changed, so even its type stays as marked, and the code is
        // again EBODRIV_OK.
        locked.ptr()->flags = EBODRIV_FLAG_LOCKED;
        EXPECT_EQ(Get(locked), EBODRIV_OK) << attribute;
        EXPECT_EQ(locked.type(), kUntouchedType);
        locked.ptr()->type = EBODRIV_DT_UNKNOWN;
    }
}

// The fixture's comments: 0 named "Surface" with text, 1 text only, 2 neither
// (left out of the list), 3 text only.
TEST_F(MeasurementValuesTest, CommentListNamesEachEntry) {
    ValueRecord all("dataset_comments", 1, 10);
    EXPECT_EQ(Get(all), EBODRIV_OK);
    ASSERT_EQ(all.type(), EBODRIV_DT_INSTANCE);
    // An entry without a name is called after its place in the header counted from 1: index 1
    // becomes Comment2 and index 3 becomes Comment4. The entry left out does not shift the
    // numbers.
    EXPECT_EQ(Names(all), (std::vector<std::string>{"Surface", "Comment2", "Comment4"}));
    EXPECT_STREQ(all.Id(0)->entity, "DataSetComment");

    // Keys agree with those of the listing by IndGetInstance for the same positions.
    Status st;
    // The listing has four entries because it includes the one with neither name nor text;
    // listed[2] is therefore skipped in the comparison.
    const std::vector<OwnedId> listed = GetInstances(d_, "DataSetComment", 0, 4, st.ptr());
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(Keys(all), (std::vector<uint32_t>{listed[0]->key, listed[1]->key, listed[3]->key}));

    ValueRecord second("dataset_comments", 2, 1);
    Get(second);
    EXPECT_EQ(Names(second), std::vector<std::string>{"Comment2"});
}

TEST_F(MeasurementValuesTest, CommentListRanges) {
    // Starts count the delivered entries, not the places in the header: start 3 finds Comment4,
    // the third of three, and start 4 is already past the end. Past the end a comment list is
    // delivered empty, where a channel list leaves the record untouched; a start of 0 is refused
    // by both.
    ValueRecord beyond("dataset_comments", 4, 5), none("dataset_comments", 1, 0),
        huge("dataset_comments", 3, INT32_MAX), below("dataset_comments", 0, 5);
    EXPECT_EQ(Get(beyond), EBODRIV_OK);
    EXPECT_EQ(beyond.type(), EBODRIV_DT_INSTANCE);
    EXPECT_EQ(beyond.count(), 0);
    Get(none);
    EXPECT_EQ(none.type(), EBODRIV_DT_INSTANCE);
    EXPECT_EQ(none.count(), 0);
    Get(huge);
    EXPECT_EQ(Names(huge), std::vector<std::string>{"Comment4"});
    EXPECT_EQ(Get(below), EBODRIV_OK);
    EXPECT_EQ(below.type(), kUntouchedType);
}

TEST_F(MeasurementValuesTest, ACommentIdThatFailsIsDeliveredEmpty) {
    // Fails the second id made for the list. A comment list keeps its length and puts a null
    // reference in that place, so the host must check each entry, whereas a channel list is
    // dropped as a whole.
    Host().EboHostFailCreateIdAt(2);
    ValueRecord all("dataset_comments", 1, 10);
    EXPECT_EQ(Get(all), EBODRIV_OK);
    ASSERT_EQ(all.count(), 3);
    EXPECT_NE(all.Id(0), nullptr);
    EXPECT_EQ(all.Id(1), nullptr);
    EXPECT_NE(all.Id(2), nullptr);
}

// Header texts and the seconds expected from them. A null text leaves its line out of the header,
// which differs from an empty text.
struct DateTextCase {
    const char *format;  // nullptr: the header has no time format
    const char *date;    // nullptr: the header has no date text
    const char *time;
    double dateSeconds;
    double timeSeconds;
};

// Streaming a null char pointer is undefined, so missing texts are replaced before they are
// printed.
std::ostream &operator<<(std::ostream &os, const DateTextCase &c) {
    return os << (c.format ? c.format : "(no format)") << " / " << (c.date ? c.date : "-") << " / "
              << (c.time ? c.time : "-");
}

class DateTextTest : public BoundaryTest, public ::testing::WithParamInterface<DateTextCase> {};

TEST_P(DateTextTest, ReadsDateAndTimeByTheHeadersFormat) {
    const DateTextCase &c = GetParam();
    std::vector<std::string> global;
    if (c.format != nullptr) global.push_back(std::string("110,") + c.format);
    if (c.date != nullptr) global.push_back(std::string("104,") + c.date);
    if (c.time != nullptr) global.push_back(std::string("105,") + c.time);
    ScratchHeader header(ScratchHeaderLines(global, {"x"}));
    Driver d;
    ASSERT_EQ(d.Open(header.path()), EBODRIV_OK);
    Status st;
    std::vector<OwnedId> ids = GetInstances(d, "EBOMatrix", 0, 1, st.ptr());
    ASSERT_EQ(ids.size(), 1u);
    ValueRecord date("date"), time("time");
    Api().IndGetValues(d, ids[0].get(), date.ptr(), st.ptr());
    Api().IndGetValues(d, ids[0].get(), time.ptr(), st.ptr());
    // Holds for the rows without a format or without texts too: they deliver a date value of 0
    // seconds, not an untouched record.
    ASSERT_EQ(date.type(), EBODRIV_DT_DATE);
    ASSERT_EQ(time.type(), EBODRIV_DT_DATE);
    // Exact comparison is sound because whole seconds of this size are exact in a double. With the
    // time inside the date text, 12:34:56 adds 45296 to 63244281600, which gives 63244326896,
    // while the separate time stays 0.
    EXPECT_EQ(date.At<DateValue>(0).seconds, c.dateSeconds);
    EXPECT_EQ(time.At<DateValue>(0).seconds, c.timeSeconds);
}

// 2004-02-19 is 63244281600 seconds, 1970-01-01 is 62167132800.
INSTANTIATE_TEST_SUITE_P(
    Formats, DateTextTest,
    ::testing::Values(
        DateTextCase{"dd.mm.yyyy hh:nn:ss", "19.02.2004", "12:34:56", 63244281600.0, 45296.0},
        DateTextCase{"yyyy-mm-dd hh:nn:ss", "2004-02-19", "08:15:00", 63244281600.0, 29700.0},
        DateTextCase{"mm/dd/yyyy hh:nn", "02/19/2004", "23:59", 63244281600.0, 86340.0},
        DateTextCase{"hh:nn:ss dd.mm.yyyy", "01.01.1970", "00:00:01", 62167132800.0, 1.0},
        // A date text that carries the time as well.
        DateTextCase{"dd.mm.yyyy hh:nn:ss", "19.02.2004 12:34:56", nullptr, 63244326896.0, 0.0},
        // Separators the format does not have: numbers go to runs by position.
        DateTextCase{"dd.mm.yyyy", "19/02/2004", nullptr, 63244281600.0, 0.0},
        // No date or time text (the reader answers two blanks), no format.
        DateTextCase{"dd.mm.yyyy hh:nn:ss", nullptr, nullptr, 0.0, 0.0},
        DateTextCase{nullptr, "19.02.2004", "12:34:56", 0.0, 0.0}));

}  // namespace
}  // namespace ebotest
