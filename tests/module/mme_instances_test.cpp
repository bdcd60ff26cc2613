// An MME channel set (tests/fixtures/mme/crash.chn) through the exports: the
// instances of every application entity, the generated time channels among
// them, the measurement's attributes (the format has no global properties, so
// they are neutral), its relation lists, value counting and persistent keys.
#include <climits>
#include <ostream>

#include "boundary.h"
#include "crash_set.h"
#include "value_access.h"

namespace ebotest {
namespace {

// Opens one channel set in a fresh driver for each test and compares what the exports answer with
// the fixed table kCrashNames. The table's order is the expectation the tests share: the four
// listed channels come first, the three time channels follow from kTimeHead on, and a position in
// it is also the zero-based index of the channel instance. The plain tests list names, follow the
// measurement's relation lists and turn instances into persistent keys and back. The parameterised
// tests run one attribute per table row against an instance found by entity and index.
const std::vector<std::string> kCrashNames = {
    "11HEAD0000ACXA",       // the channel code replaces the list's name
    "Head acceleration Y",  // an empty channel code keeps it
    "11CHST0000DSXD",
    "Missing sensor",
    "Time,Start:-0.03,SampleRate=0.0001",
    "Time,Start:0.002,SampleRate=-0.001",
    "Time,Start:0,SampleRate=0",
};

// The parameterised fixtures below derive from this class, so their cases also start with a newly
// opened driver.
class MmeInstancesTest : public BoundaryTest {
protected:
    // The base class is set up before the driver opens its file. A failed ASSERT here makes
    // GoogleTest skip the test body, so no test runs on a driver without data.
    void SetUp() override {
        BoundaryTest::SetUp();
        ASSERT_EQ(d_.Open(Fixture("mme/crash.chn")), EBODRIV_OK);
    }

    // Skip counts instances from 0. With the default max of 0 the application entities list
    // everything, unlike name_map, which returns nothing for a max of 0.
    std::vector<std::string> ListedNames(const char *entity, int32_t skip = 0, int32_t max = 0) {
        Status st;
        std::vector<std::string> names;
        for (const OwnedId &id : GetInstances(d_, entity, skip, max, st.ptr()))
            names.push_back(InstanceName(id.get()));
        // A bad status does not end the test; the names collected so far are still returned and
        // compared, so both failures show.
        EXPECT_EQ(st.code(), EBODRIV_OK);
        return names;
    }

    Driver d_;
};

TEST_F(MmeInstancesTest, EveryChannelEntityHasTheListedAndTheTimeChannels) {
    // The last two spellings differ from earlier ones only in case: application entity names are
    // matched without regard to it.
    for (const char *entity : {"EBOChannel", "submatrix", "localcolumn", "double_sequence",
                               "ebochannel", "LocalColumn"}) {
        Status st;
        EXPECT_EQ(CountInstances(d_, entity, st.ptr()), kCrashChannels) << entity;
        EXPECT_EQ(st.code(), EBODRIV_OK);
        EXPECT_EQ(ListedNames(entity), kCrashNames) << entity;
    }
    // Portions: the time channels alone.
    EXPECT_EQ(ListedNames("EBOChannel", kTimeHead, 10),
              std::vector<std::string>(kCrashNames.begin() + kTimeHead, kCrashNames.end()));
}

TEST_F(MmeInstancesTest, OneMeasurementNamedAfterTheListAndNoComments) {
    Status st;
    EXPECT_EQ(CountInstances(d_, "EBOMatrix", st.ptr()), 1);
    // The measurement's name is the file name crash.chn without its extension.
    EXPECT_EQ(ListedNames("EBOMatrix"), std::vector<std::string>{"crash"});
    EXPECT_EQ(CountInstances(d_, "DataSetComment", st.ptr()), 0);
    EXPECT_EQ(st.code(), EBODRIV_OK);
    EXPECT_TRUE(ListedNames("DataSetComment").empty());
}

struct MeasurementCase {
    const char *attribute;
    int32_t type;
    const char *text;  // DT_STRING
    double number;     // DT_LONG, DT_DOUBLE, DT_DATE seconds
};

// GoogleTest finds this by argument-dependent lookup and prints the attribute of a failing case
// instead of the struct's raw bytes, so it has to stay in the namespace of the struct.
std::ostream &operator<<(std::ostream &os, const MeasurementCase &c) {
    return os << c.attribute;
}

class MmeMeasurementAttributeTest : public MmeInstancesTest,
                                    public ::testing::WithParamInterface<MeasurementCase> {};

// A neutral answer is still an answer: one value of the attribute's own type, empty or 0, with
// status OK, and not an untouched record.
TEST_P(MmeMeasurementAttributeTest, IsTheNeutralAnswer) {
    const MeasurementCase &c = GetParam();
    OwnedId measurement = InstanceAt(d_, "EBOMatrix", 0);
    ValueRecord record(c.attribute);
    EXPECT_EQ(GetValues(d_, measurement.get(), record), EBODRIV_OK);
    ExpectOneValue(record, c.type, c.text, c.number);
}

constexpr int32_t S = EBODRIV_DT_STRING, L = EBODRIV_DT_LONG, D = EBODRIV_DT_DOUBLE,
                  T = EBODRIV_DT_DATE;

// The name is the one row with content, taken from the file; the others expect an empty text or 0.
INSTANTIATE_TEST_SUITE_P(
    Crash, MmeMeasurementAttributeTest,
    ::testing::Values(
        MeasurementCase{"name", S, "crash", 0}, MeasurementCase{"description", S, "", 0},
        MeasurementCase{"title", S, "", 0}, MeasurementCase{"author", S, "", 0},
        MeasurementCase{"origin_keyword", S, "", 0}, MeasurementCase{"revision_number", S, "", 0},
        MeasurementCase{"time_format", S, "", 0}, MeasurementCase{"novalue", D, nullptr, 0.0},
        MeasurementCase{"byte_order", S, "", 0}, MeasurementCase{"font_name", S, "", 0},
        MeasurementCase{"font_size", L, nullptr, 0}, MeasurementCase{"prop_font_name", S, "", 0},
        MeasurementCase{"prop_font_size", L, nullptr, 0}, MeasurementCase{"addtxt1", S, "", 0},
        MeasurementCase{"addtxt4", S, "", 0},
        // No date or time text: the value 0.
        MeasurementCase{"date", T, nullptr, 0}, MeasurementCase{"time", T, nullptr, 0}));

TEST_F(MmeInstancesTest, MeasurementFileAndKey) {
    const std::string path = Fixture("mme/crash.chn");
    OwnedId measurement = InstanceAt(d_, "EBOMatrix", 0);
    ValueRecord filename("filename"), id("id");
    EXPECT_EQ(GetValues(d_, measurement.get(), filename), EBODRIV_OK);
    EXPECT_EQ(GetValues(d_, measurement.get(), id), EBODRIV_OK);
    EXPECT_EQ(filename.Text(0), path);
    // The type is asserted first because the next check reads the value as a 64-bit integer, which
    // holds only for this type.
    ASSERT_EQ(id.type(), EBODRIV_DT_LONGLONG);
    EXPECT_EQ(id.At<int64_t>(0), static_cast<int64_t>(measurement->key));
}

TEST_F(MmeInstancesTest, RelationListsReachTheTimeChannels) {
    OwnedId measurement = InstanceAt(d_, "EBOMatrix", 0);
    // A request counts from 1 and the name table from 0, so first is start - 1, and count is the
    // smaller of requested and 7 - first. Start 5 with 10 requested gives first 4 and count 3. In
    // the INT_MAX row, start plus requested no longer fits an int32_t.
    struct ListCase {
        const char *attribute;
        const char *entity;
        int32_t start, requested;
        size_t first, count;  // positions delivered
    };
    for (const ListCase &c : {ListCase{"measurement_quantities", "EBOChannel", 1, 100, 0, 7},
                              ListCase{"submatrices", "submatrix", 1, INT_MAX, 0, 7},
                              ListCase{"measurement_quantities", "EBOChannel", 5, 10, 4, 3},
                              ListCase{"submatrices", "submatrix", 6, 1, 5, 1}}) {
        ValueRecord list(c.attribute, c.start, c.requested);
        EXPECT_EQ(GetValues(d_, measurement.get(), list), EBODRIV_OK) << c.attribute;
        ASSERT_EQ(list.type(), EBODRIV_DT_INSTANCE);
        // This has to be fatal: the loop indexes kCrashNames by the delivered count, and the
        // vector does not check its bounds.
        ASSERT_EQ(static_cast<size_t>(list.count()), c.count) << c.attribute;
        for (int32_t i = 0; i < list.count(); ++i) {
            // Both lists lead to the same channels, but the references carry the entity the list
            // stands for.
            EXPECT_STREQ(list.Id(i)->entity, c.entity);
            EXPECT_EQ(InstanceName(list.Id(i)), kCrashNames[c.first + static_cast<size_t>(i)]);
        }
    }
    // No comments: an empty list of references.
    ValueRecord comments("dataset_comments", 1, 10);
    EXPECT_EQ(GetValues(d_, measurement.get(), comments), EBODRIV_OK);
    EXPECT_EQ(comments.type(), EBODRIV_DT_INSTANCE);
    EXPECT_EQ(comments.count(), 0);
    // Past the last channel: nothing.
    ValueRecord beyond("measurement_quantities", kCrashChannels + 1, 1);
    EXPECT_EQ(GetValues(d_, measurement.get(), beyond), EBODRIV_OK);
    // A start beyond the list leaves the record's type as it was, whereas the empty comment list
    // above sets the reference type with count 0.
    EXPECT_EQ(beyond.type(), kUntouchedType);
}

// The index is the zero-based position among the entity's instances. The count is expected twice,
// from CountValues and from a request for the whole range.
struct CountCase {
    const char *entity;
    int32_t index;
    const char *attribute;
    int32_t count;
};

std::ostream &operator<<(std::ostream &os, const CountCase &c) {
    return os << c.entity << " " << c.index << " " << c.attribute;
}

class MmeValueCountTest : public MmeInstancesTest,
                          public ::testing::WithParamInterface<CountCase> {};

// Checks that counting and delivering agree, so a host that sizes its buffers by the count gets
// exactly that many values.
TEST_P(MmeValueCountTest, CountsWhatTheAttributeDelivers) {
    const CountCase &c = GetParam();
    OwnedId id = InstanceAt(d_, c.entity, c.index);
    int32_t code = -1;
    EXPECT_EQ(CountValues(d_, id.get(), c.attribute, &code), c.count);
    EXPECT_EQ(code, EBODRIV_OK);
    ValueRecord record(c.attribute, 1, INT_MAX);
    EXPECT_EQ(GetValues(d_, id.get(), record), EBODRIV_OK);
    // A count of 0 has two outcomes: an empty relation list of the measurement still sets the
    // reference type, while other attributes leave the record untouched. The std::string makes
    // this a comparison of text and not of pointers.
    if (c.count > 0)
        EXPECT_EQ(record.count(), c.count);
    else
        EXPECT_EQ(record.type(),
                  c.entity == std::string("EBOMatrix") ? EBODRIV_DT_INSTANCE : kUntouchedType);
}

// A time channel counts as many values as the channels it belongs to: 4 for the head, 5 for the
// chest, 0 for the missing sensor. That sensor's maximum still counts as one value although it has
// no samples.
INSTANTIATE_TEST_SUITE_P(
    Crash, MmeValueCountTest,
    ::testing::Values(CountCase{"EBOMatrix", 0, "measurement_quantities", kCrashChannels},
                      CountCase{"EBOMatrix", 0, "submatrices", kCrashChannels},
                      CountCase{"EBOMatrix", 0, "dataset_comments", 0},
                      CountCase{"EBOChannel", kTimeChest, "no_of_values", 1},
                      CountCase{"EBOChannel", kMissing, "maximum", 1},
                      CountCase{"submatrix", kTimeHead, "number_of_rows", 1},
                      // Time channels are explicit: a value sequence, no generation parameters.
                      CountCase{"localcolumn", kTimeHead, "values", 1},
                      CountCase{"localcolumn", kTimeHead, "generation_parameters", 0},
                      CountCase{"localcolumn", kHeadX, "generation_parameters", 0},
                      // Every sample place, also those past the last data line of a file.
                      CountCase{"double_sequence", kHeadX, "values", 4},
                      CountCase{"double_sequence", kHeadY, "values", 4},
                      CountCase{"double_sequence", kChest, "values", 5},
                      CountCase{"double_sequence", kMissing, "values", 0},
                      CountCase{"double_sequence", kTimeHead, "values", 4},
                      CountCase{"double_sequence", kTimeChest, "values", 5},
                      CountCase{"double_sequence", kTimeMissing, "values", 0}));

TEST_F(MmeInstancesTest, PersistentKeysReadBackToTheSameInstances) {
    for (const char *entity : {"EBOChannel", "submatrix"}) {
        Status st;
        const std::vector<OwnedId> listed = GetInstances(d_, entity, 0, 0, st.ptr());
        ASSERT_EQ(listed.size(), static_cast<size_t>(kCrashChannels));
        for (size_t i = 0; i < listed.size(); ++i) {
            HostString key("");
            Api().IndGetPersistentInstanceKey(d_, listed[i].get(), key.ptr(), st.ptr());
            EXPECT_EQ(st.code(), EBODRIV_OK);
            // Channels count from 1, submatrices keep their index.
            const size_t number = std::string(entity) == "EBOChannel" ? i + 1 : i;
            // The fifth channel, i = 4, has the key "EBOChannel 5", the submatrix at the same
            // position "submatrix 4".
            EXPECT_EQ(key.str(), std::string(entity) + " " + std::to_string(number));

            ToInstExIdDa *raw = nullptr;
            Api().IndGetInstanceByPersistentInstanceKey(d_, key.ptr(), &raw, st.ptr());
            // Ownership is taken before the checks, so the id is released even when the ASSERT
            // below leaves the test.
            OwnedId back(raw);
            EXPECT_EQ(st.code(), EBODRIV_OK);
            ASSERT_NE(back, nullptr) << key.str();
            // The numeric key decides whether it is the same instance; the name cannot, since a
            // submatrix comes back with a different one.
            EXPECT_EQ(back->key, listed[i]->key) << key.str();
            // A submatrix read back is named after the measurement.
            EXPECT_EQ(InstanceName(back.get()),
                      std::string(entity) == "EBOChannel" ? kCrashNames[i] : "crash");
        }
    }
}

}  // namespace
}  // namespace ebotest
