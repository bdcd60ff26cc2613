// The meta entities environment, name_map and attribute_map through the
// exports: served from a driver's first model load on, with row numbers that
// continue across loads and driver objects of the process.
#include "boundary.h"

#include <memory>
#include <utility>
#include <vector>

namespace ebotest {
namespace {

// Loads the application model into a driver before each test and checks how its entity and
// attribute tables are served as instances, values and references. One load adds 43 rows: an
// entity row is followed by its attribute rows, so entities sit at offsets 1, 18 and 40 with 16,
// 21 and 3 attributes behind them. The row counter runs on through the whole process, so the
// fixture derives b_, the counter before its own load, and expected keys are written as offsets
// from it. The environment stands outside this numbering with the fixed key 0, which the tables
// write as kEnvironmentKey.
const uint32_t kEnvironmentKey = ~0u;  // in the tables below: the environment's key 0

// An instance id of a meta entity as the host would hold it.
OwnedId MetaId(const char *entity, uint32_t key) {
    // The host makes the id without asking the driver, so tests can also address rows that do not
    // exist or that belong to another driver. The entity doubles as the instance name, which is
    // what KeysOf expects of listed ids.
    Status st;
    return OwnedId(Host().CreateToInstExIdDa(&entity, key, &entity, st.ptr()));
}

// Tests share no driver, but they do share the process-wide row counter, so a literal row number
// would depend on which tests ran before.
class NameMapEnvironmentTest : public BoundaryTest {
protected:
    // The order matters: the driver needs the base set-up, the load needs the driver, and b_ can
    // only be read from rows the load has made.
    void SetUp() override {
        BoundaryTest::SetUp();
        driver_ = std::make_unique<Driver>();
        ASSERT_EQ(LoadApplicationModel(*driver_), EBODRIV_OK);
        // The first row of a load has offset 1. If its key is 44, b_ is 43 and offset 18 stands
        // for row 61.
        b_ = FirstRow(*driver_) - 1;
    }
    // Deletes the driver before the base class cleans up. As a plain member it would live until
    // the fixture is destroyed, which is after TearDown.
    void TearDown() override {
        driver_.reset();
        BoundaryTest::TearDown();
    }

    // The number of the first entity row of d.
    static uint32_t FirstRow(EboDriver d) {
        Status st;
        std::vector<OwnedId> ids = GetInstances(d, "name_map", 0, 1, st.ptr());
        // ADD_FAILURE is used because the fatal ASSERT macros cannot leave a function that returns
        // a value. The 0 returned makes b_ wrap to the largest uint32_t, but by then the failure
        // is on record.
        if (ids.empty() || ids[0] == nullptr) {
            ADD_FAILURE() << "no name_map instance";
            return 0;
        }
        return ids[0]->key;
    }
    // The keys of ids, each checked to be an id of entity named after it.
    static std::vector<uint32_t> KeysOf(const std::vector<OwnedId> &ids, const char *entity) {
        std::vector<uint32_t> keys;
        for (const OwnedId &id : ids) {
            // A null id becomes key 0 and keeps its place, so the later keys stay at their
            // positions when the lists are compared.
            if (id == nullptr) {
                keys.push_back(0);
                continue;
            }
            EXPECT_STREQ(id->entity, entity);
            EXPECT_STREQ(Host().EboHostIdName(id.get()), entity);
            keys.push_back(id->key);
        }
        return keys;
    }
    // With b_ at 43, the offsets {18, 40} become the rows {61, 83}.
    std::vector<uint32_t> Rows(std::initializer_list<uint32_t> offsets) const {
        std::vector<uint32_t> rows;
        for (uint32_t o : offsets) rows.push_back(b_ + o);
        return rows;
    }
    // The environment needs a marker of its own because its key does not move with b_; a plain
    // offset of 0 would give b_ instead of 0.
    uint32_t Key(uint32_t offset) const { return offset == kEnvironmentKey ? 0 : b_ + offset; }

    std::unique_ptr<Driver> driver_;
    uint32_t b_ = 0;  // row counter before this driver's load
};

TEST_F(NameMapEnvironmentTest, CountsTheMetaEntitiesOnlyAfterAModelLoad) {
    Status st;
    // Has no model of its own. The counts of 0 show that the tables belong to the driver that
    // loaded them, even though the row counter is shared.
    Driver fresh;
    EXPECT_EQ(CountInstances(fresh, "name_map", st.ptr()), 0);
    EXPECT_EQ(CountInstances(fresh, "environment", st.ptr()), 0);

    // The 40 attribute rows are the 16, 21 and 3 of the three entities.
    const std::pair<const char *, int32_t> cases[] = {
        {"name_map", 3}, {"attribute_map", 40}, {"environment", 1}};
    for (const auto &c : cases) {
        Status counted;
        EXPECT_EQ(CountInstances(*driver_, c.first, counted.ptr()), c.second) << c.first;
        EXPECT_EQ(counted.code(), EBODRIV_OK);
    }
    // Meta entity names are exact; these go to the application entities.
    EXPECT_EQ(CountInstances(*driver_, "Name_Map", st.ptr()), 0);
    EXPECT_EQ(CountInstances(*driver_, "ENVIRONMENT", st.ptr()), 0);
}

TEST_F(NameMapEnvironmentTest, ListsNameMapAndAttributeMapInstances) {
    Status st;
    int32_t skipped = -1;
    std::vector<OwnedId> ids = GetInstances(*driver_, "name_map", 1, 5, st.ptr(), &skipped);
    EXPECT_EQ(KeysOf(ids, "name_map"), Rows({18, 40}));
    EXPECT_EQ(skipped, 1);
    EXPECT_EQ(st.code(), EBODRIV_OK);

    // The skipped count tells how many instances were really passed over, at most the 3 that
    // exist, so a skip of 9 also reports 3.
    EXPECT_TRUE(GetInstances(*driver_, "name_map", 3, 5, st.ptr(), &skipped).empty());
    EXPECT_EQ(skipped, 3);
    EXPECT_TRUE(GetInstances(*driver_, "name_map", 9, 5, st.ptr(), &skipped).empty());
    EXPECT_EQ(skipped, 3);
    // A max of 0 means none here, not all, and nothing is reported as skipped.
    EXPECT_TRUE(GetInstances(*driver_, "name_map", 0, 0, st.ptr(), &skipped).empty());
    EXPECT_EQ(skipped, 0);
    // A negative skip is treated as 0 and reported as 0.
    ids = GetInstances(*driver_, "name_map", -2, 1, st.ptr(), &skipped);
    EXPECT_EQ(KeysOf(ids, "name_map"), Rows({1}));
    EXPECT_EQ(skipped, 0);

    ids = GetInstances(*driver_, "attribute_map", 0, 50, st.ptr(), &skipped);
    std::vector<uint32_t> keys = KeysOf(ids, "attribute_map");
    ASSERT_EQ(keys.size(), 40u);
    EXPECT_EQ(keys[0], b_ + 2);
    EXPECT_EQ(keys[15], b_ + 17);
    // Offset 18 is missing from this list because it is the channel's own entity row, which
    // name_map serves.
    EXPECT_EQ(keys[16], b_ + 19);  // the channel's attributes follow the matrix's
    EXPECT_EQ(keys[39], b_ + 43);
    ids = GetInstances(*driver_, "attribute_map", 39, 5, st.ptr(), &skipped);
    EXPECT_EQ(KeysOf(ids, "attribute_map"), Rows({43}));
    EXPECT_EQ(skipped, 39);
}

// With a single instance, the expected skipped value is skip limited to the range 0 to 1: -3 gives
// 0 and 5 gives 1.
struct EnvironmentListCase {
    int32_t skip, max;
    bool returned;
    int32_t skipped;
};

class EnvironmentListTest : public NameMapEnvironmentTest,
                            public ::testing::WithParamInterface<EnvironmentListCase> {};

// n and skipped are always written, so the key the host passed in ids[0]
// (with n = 1 held) is never taken for a handle.
TEST_P(EnvironmentListTest, ReturnsTheOneInstanceForTheFirstPositionOnly) {
    const EnvironmentListCase &c = GetParam();
    HostString entity("environment"), second("");
    // 12345 is a marker that must survive when nothing is returned. The second slot shows that a
    // max of 2 does not write past the one instance.
    uintptr_t ids[2] = {12345, 0};
    int32_t n = 1, skipped = -1;
    Status st;
    Api().IndGetInstance(*driver_, entity.ptr(), second.ptr(), c.skip, c.max, &skipped, ids, &n,
                         st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    EXPECT_EQ(skipped, c.skipped);
    if (c.returned) {
        ASSERT_EQ(n, 1);
        // The export hands the id over as a plain integer; OwnedId takes it at once so that a
        // failing check below cannot leak it.
        OwnedId id(reinterpret_cast<ToInstExIdDa *>(ids[0]));
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id->key, 0u);
        EXPECT_STREQ(id->entity, "environment");
        EXPECT_STREQ(Host().EboHostIdName(id.get()), "environment");
    } else {
        EXPECT_EQ(n, 0);
        EXPECT_EQ(ids[0], 12345u);
    }
    EXPECT_EQ(ids[1], 0u);
}

// A max of 0 or less returns nothing, and so does a skip of 1 or more, since only position 0
// exists.
INSTANTIATE_TEST_SUITE_P(SkipAndMax, EnvironmentListTest,
                         ::testing::Values(EnvironmentListCase{0, 1, true, 0},
                                           EnvironmentListCase{0, 2, true, 0},
                                           EnvironmentListCase{-3, 1, true, 0},
                                           EnvironmentListCase{0, 0, false, 0},
                                           EnvironmentListCase{0, -1, false, 0},
                                           EnvironmentListCase{1, 1, false, 1},
                                           EnvironmentListCase{5, 2, false, 1}));

TEST_F(NameMapEnvironmentTest, EnvironmentInstanceTheHostCannotMakeIsNotReturned) {
    HostString entity("environment"), second("");
    uintptr_t ids[1] = {12345};
    int32_t n = 1, skipped = -1;
    Status st;
    // The failure is set just before the call and hits the next id the host makes, which is the
    // environment's.
    Host().EboHostFailCreateIdAt(1);
    Api().IndGetInstance(*driver_, entity.ptr(), second.ptr(), 0, 1, &skipped, ids, &n, st.ptr());
    EXPECT_EQ(n, 0);
    EXPECT_EQ(skipped, 0);
    // The status stays OK, so n is the only sign that no instance came back.
    EXPECT_EQ(st.code(), EBODRIV_OK);
}

// A value request on a meta instance: offsets are row numbers relative to the
// row counter before the driver's load (kEnvironmentKey for the environment).
// Type kUnchanged expects the record as the host passed it.
constexpr int32_t kUnchanged = -1;

// The type selects the expectation: texts for strings, keyOffsets and referenced for references,
// neither for kUnchanged. Offsets are used because the table is built before any model is loaded,
// when b_ is not known.
struct ValueCase {
    const char *entity;
    uint32_t offset;
    const char *attribute;
    int32_t start, requested;
    int32_t type;
    std::vector<std::string> texts;
    std::vector<uint32_t> keyOffsets;
    const char *referenced = nullptr;
};

class MetaValueTest : public NameMapEnvironmentTest,
                      public ::testing::WithParamInterface<ValueCase> {};

// Runs one request per row and tells three results apart: values, an empty range with its type
// set, and a record the driver did not touch.
TEST_P(MetaValueTest, DeliversTheRequestedRange) {
    const ValueCase &c = GetParam();
    OwnedId id = MetaId(c.entity, Key(c.offset));
    ValueRecord value(c.attribute, c.start, c.requested);
    value.ptr()->type = EBODRIV_DT_LONG;  // what an untouched record keeps
    value.ptr()->count = 77;
    Status st;
    Api().IndGetValues(*driver_, id.get(), value.ptr(), st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    if (c.type == kUnchanged) {
        EXPECT_EQ(value.type(), EBODRIV_DT_LONG);
        EXPECT_EQ(value.count(), 77);
        EXPECT_EQ(value.record().data, nullptr);
        // The record still claims 77 values with no data behind them, so the count goes back to 0
        // before the record is destroyed.
        value.ptr()->count = 0;
        return;
    }
    ASSERT_EQ(value.type(), c.type);
    if (c.type == EBODRIV_DT_STRING) {
        // The count is asserted before the loop because it indexes the expected texts without a
        // bounds check; the reference branch does the same for its keys.
        ASSERT_EQ(value.count(), static_cast<int32_t>(c.texts.size()));
        for (int32_t i = 0; i < value.count(); ++i) EXPECT_EQ(value.Text(i), c.texts[i]) << i;
    } else {
        ASSERT_EQ(value.count(), static_cast<int32_t>(c.keyOffsets.size()));
        for (int32_t i = 0; i < value.count(); ++i) {
            ToInstExIdDa *ref = value.Id(i);
            ASSERT_NE(ref, nullptr);
            EXPECT_EQ(ref->key, Key(c.keyOffsets[i])) << i;
            EXPECT_STREQ(ref->entity, c.referenced);
        }
    }
    // An empty range allocates no block: the type is set, the count is 0 and data stays null.
    if (value.count() == 0) {
        EXPECT_EQ(value.record().data, nullptr);
    }
}

// An empty texts list expects a string record with count 0, while {""} expects one value that is
// an empty text.
ValueCase TextsCase(const char *entity, uint32_t offset, const char *attribute, int32_t start,
                    int32_t requested, std::vector<std::string> texts) {
    return ValueCase{entity, offset, attribute, start, requested, EBODRIV_DT_STRING,
                     std::move(texts), {}, nullptr};
}
// The keys are offsets like the instance's own and are turned into rows only when the test runs.
ValueCase RefsCase(const char *entity, uint32_t offset, const char *attribute, int32_t start,
                   int32_t requested, std::vector<uint32_t> keys, const char *referenced) {
    return ValueCase{entity, offset, attribute, start, requested, EBODRIV_DT_INSTANCE, {},
                     std::move(keys), referenced};
}
// Asks for one value from the first position, a range that would deliver something if the
// attribute were served.
ValueCase UnchangedCase(const char *entity, uint32_t offset, const char *attribute) {
    return ValueCase{entity, offset, attribute, 1, 1, kUnchanged, {}, {}, nullptr};
}

// List positions count from 1. The matrix's 16 attributes are rows 2 to 17, so start 16 delivers
// only row 17 and start 17 an empty list. Start 0 with 2 requested covers positions 0 and 1, of
// which only 1 exists. A single value such as entity_name ignores the range, so 7 and 0 still
// deliver it. Offset 2 is an attribute row: asked as a name_map it gives an empty entity_name but
// leaves its list attributes untouched.
INSTANTIATE_TEST_SUITE_P(
    Attributes, MetaValueTest,
    ::testing::Values(
        TextsCase("name_map", 18, "entity_name", 1, 1, {"EBOChannel"}),
        TextsCase("name_map", 18, "entity_name", 7, 0, {"EBOChannel"}),
        TextsCase("name_map", 18, "alias_names", 1, 1, {"EBOChannel"}),
        TextsCase("name_map", 18, "alias_names", 1, 5, {"EBOChannel"}),
        TextsCase("name_map", 18, "alias_names", 2, 1, {}),
        RefsCase("name_map", 40, "attribute_mapping", 2, 10, {42, 43}, "attribute_map"),
        RefsCase("name_map", 1, "attribute_mapping", 16, 3, {17}, "attribute_map"),
        RefsCase("name_map", 1, "attribute_mapping", 17, 3, {}, "attribute_map"),
        RefsCase("environment", kEnvironmentKey, "entity_mapping", 1, 3, {1, 18, 40},
                 "name_map"),
        RefsCase("environment", kEnvironmentKey, "entity_mapping", 0, 2, {1}, "name_map"),
        TextsCase("attribute_map", 14, "attribute_name", 1, 1, {"title"}),
        TextsCase("attribute_map", 14, "alias_names", 1, 1, {"HdTitle"}),
        TextsCase("attribute_map", 43, "alias_names", 1, 9, {"CommentIndex"}),
        // Rows that no table holds, and attributes that the entity lacks.
        TextsCase("name_map", 2, "entity_name", 1, 1, {""}),
        UnchangedCase("name_map", 2, "alias_names"),
        UnchangedCase("name_map", 2, "attribute_mapping"),
        UnchangedCase("attribute_map", 1, "attribute_name"),
        UnchangedCase("attribute_map", 1, "alias_names"),
        UnchangedCase("attribute_map", 14, "display"),
        UnchangedCase("environment", kEnvironmentKey, "Entity_Mapping")));

// Has other fields than the struct of this name in mme_instances_test.cpp; the unnamed namespaces
// keep the two types apart when both files are linked into one program.
struct CountCase {
    const char *entity;
    uint32_t offset;
    const char *attribute;
    int32_t count;
};

class MetaCountTest : public NameMapEnvironmentTest,
                      public ::testing::WithParamInterface<CountCase> {};

TEST_P(MetaCountTest, CountsTheValuesOfAnAttribute) {
    const CountCase &c = GetParam();
    OwnedId id = MetaId(c.entity, Key(c.offset));
    HostString attribute(c.attribute);
    // The marker separates a count of 0 that was written from a count left alone. Unknown
    // attributes of the two map entities write 0, those of the environment leave the 77.
    int32_t count = 77;
    Status st;
    Api().IndCountValues(*driver_, id.get(), attribute.ptr(), &count, st.ptr());
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(st.code(), EBODRIV_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, MetaCountTest,
    ::testing::Values(CountCase{"name_map", 1, "attribute_mapping", 16},
                      CountCase{"name_map", 40, "attribute_mapping", 3},
                      CountCase{"name_map", 2, "attribute_mapping", 0},  // no such table
                      CountCase{"name_map", 18, "entity_name", 1},
                      CountCase{"name_map", 18, "alias_names", 1},
                      CountCase{"name_map", 2, "alias_names", 0},
                      CountCase{"name_map", 18, "display", 0},
                      CountCase{"attribute_map", 14, "alias_names", 1},
                      CountCase{"attribute_map", 14, "attribute_name", 1},
                      CountCase{"attribute_map", 14, "display", 0},
                      CountCase{"attribute_map", 1, "alias_names", 0},  // an entity row
                      CountCase{"environment", kEnvironmentKey, "entity_mapping", 3},
                      // The environment's other attributes keep the host's count.
                      CountCase{"environment", kEnvironmentKey, "display", 77}));

TEST_F(NameMapEnvironmentTest, ReferencesTheHostCannotMakeAreKeptOrLeftOut) {
    Status st;
    OwnedId environment = MetaId("environment", 0);
    ValueRecord names("entity_mapping", 1, 3);
    // The position counts from this call on, so the environment id made above is not included and
    // the second reference, row 40 - 22 = 18, is the one that fails.
    Host().EboHostFailCreateIdAt(2);
    Api().IndGetValues(*driver_, environment.get(), names.ptr(), st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    ASSERT_EQ(names.count(), 2);  // the failed one is left out
    EXPECT_EQ(names.Id(0)->key, b_ + 1);
    EXPECT_EQ(names.Id(1)->key, b_ + 40);

    OwnedId matrix = MetaId("name_map", b_ + 1);
    ValueRecord attributes("attribute_mapping", 1, 3);
    Host().EboHostFailCreateIdAt(2);
    Api().IndGetValues(*driver_, matrix.get(), attributes.ptr(), st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    ASSERT_EQ(attributes.count(), 3);  // the failed one is kept as null
    EXPECT_EQ(attributes.Id(0)->key, b_ + 2);
    // This list keeps its positions: of rows 2, 3 and 4 the second fails, and its place holds a
    // null handle. Whoever reads attribute references has to expect null among them.
    EXPECT_EQ(attributes.At<uintptr_t>(1), 0u);
    EXPECT_EQ(attributes.Id(2)->key, b_ + 4);
}

TEST_F(NameMapEnvironmentTest, ReferencesTheRecordCannotTakeGoBackToTheHost) {
    OwnedId environment = MetaId("environment", 0);
    ValueRecord names("entity_mapping", 1, 3);
    Status st;
    // Taken after the environment id exists, so the count can only return to this number if the
    // references made during the call are released again.
    int32_t liveIds = Host().EboHostLiveIds();
    // The references can be made but the block to hold them cannot. The record then ends with an
    // unknown type and count 0, while the status is still OK.
    Host().EboHostFailDaNewAt(1);
    Api().IndGetValues(*driver_, environment.get(), names.ptr(), st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    EXPECT_EQ(names.type(), EBODRIV_DT_UNKNOWN);
    EXPECT_EQ(names.count(), 0);
    EXPECT_EQ(Host().EboHostLiveIds(), liveIds);

    // A locked record gets nothing, so no id is made for it.
    ValueRecord locked("entity_mapping", 1, 3);
    locked.ptr()->flags = EBODRIV_FLAG_LOCKED;
    // Clears the calls made by the set-up and by the first half of the test, so the zeros below
    // speak for this request alone.
    Host().EboHostResetCalls();
    Api().IndGetValues(*driver_, environment.get(), locked.ptr(), st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    EXPECT_EQ(Host().EboHostCalls(EBOHOST_CREATE_ID), 0);
    EXPECT_EQ(Host().EboHostCalls(EBOHOST_NEW), 0);
    EXPECT_EQ(locked.type(), EBODRIV_DT_UNKNOWN);
}

TEST_F(NameMapEnvironmentTest, FillOfABorrowedRecordLeavesTheHostsBlockAlone) {
    OwnedId channel = MetaId("name_map", b_ + 18);
    ValueRecord value("entity_name");
    // This block stands for memory the host lends to the record. The borrowed flag set below tells
    // the driver that it may replace the pointer but not free the block.
    void *hostBlock = Host().DaNew(EBODRIV_DT_LONG, 1);
    value.ptr()->data = hostBlock;
    value.ptr()->type = EBODRIV_DT_LONG;
    value.ptr()->count = 1;
    value.ptr()->flags = EBODRIV_FLAG_BORROWED;
    Status st;
    Host().EboHostResetCalls();
    Api().IndGetValues(*driver_, channel.get(), value.ptr(), st.ptr());
    EXPECT_EQ(Host().EboHostCalls(EBOHOST_DELETE), 0);
    // The flag has to be cleared with the fill, since the new block is no longer borrowed and has
    // to be freed on the next one.
    EXPECT_EQ(value.record().flags, 0u);
    EXPECT_EQ(value.Text(0), "EBOChannel");
    EXPECT_EQ(Host().EboHostBlockType(hostBlock), EBODRIV_DT_LONG);  // still the host's
    // The record no longer points to this block and the driver did not free it, so the test has
    // to.
    Host().DaDelete(EBODRIV_DT_LONG, hostBlock);

    // Refilling the driver's own block frees it first (with its type, or the
    // host counts a misuse).
    Host().EboHostResetCalls();
    Api().IndGetValues(*driver_, channel.get(), value.ptr(), st.ptr());
    EXPECT_EQ(Host().EboHostCalls(EBOHOST_DELETE), 1);
    EXPECT_EQ(value.Text(0), "EBOChannel");
}

TEST_F(NameMapEnvironmentTest, RowNumbersContinueAcrossLoadsAndDrivers) {
    // A second load on the same driver adds a second set instead of replacing the first. It starts
    // 43 rows later, so entity rows 1, 18 and 40 appear again as 44, 61 and 83.
    ASSERT_EQ(LoadApplicationModel(*driver_), EBODRIV_OK);
    Status st;
    EXPECT_EQ(CountInstances(*driver_, "name_map", st.ptr()), 6);
    EXPECT_EQ(CountInstances(*driver_, "attribute_map", st.ptr()), 80);
    EXPECT_EQ(KeysOf(GetInstances(*driver_, "name_map", 0, 10, st.ptr()), "name_map"),
              Rows({1, 18, 40, 44, 61, 83}));
    // The earlier instances stay valid beside the new ones.
    OwnedId comment = MetaId("name_map", b_ + 40);
    ValueRecord name("entity_name");
    Api().IndGetValues(*driver_, comment.get(), name.ptr(), st.ptr());
    EXPECT_EQ(name.Text(0), "DataSetComment");

    Driver other;
    // Two loads have used 86 rows, so this one starts at 87. Its attributes run from 88 to 129,
    // and the count of 40 shows that the first driver's rows are not included.
    ASSERT_EQ(LoadApplicationModel(other), EBODRIV_OK);
    EXPECT_EQ(KeysOf(GetInstances(other, "name_map", 0, 10, st.ptr()), "name_map"),
              Rows({87, 104, 126}));
    EXPECT_EQ(CountInstances(other, "attribute_map", st.ptr()), 40);
    std::vector<uint32_t> keys =
        KeysOf(GetInstances(other, "attribute_map", 0, 40, st.ptr()), "attribute_map");
    ASSERT_EQ(keys.size(), 40u);
    EXPECT_EQ(keys.front(), b_ + 88);
    EXPECT_EQ(keys.back(), b_ + 129);
    // Rows of the first driver are not the other's.
    OwnedId foreign = MetaId("name_map", b_ + 18);
    ValueRecord foreignName("entity_name");
    Api().IndGetValues(other, foreign.get(), foreignName.ptr(), st.ptr());
    // A row of another driver is answered like one that does not exist: one empty text, not an
    // error.
    EXPECT_EQ(foreignName.Text(0), "");
}

// Even a null id is answered with OK, so this call cannot be used to find out whether a row
// exists.
TEST_F(NameMapEnvironmentTest, EveryIdIsValid) {
    OwnedId meta = MetaId("attribute_map", b_ + 14);
    Status st;
    EXPECT_EQ(Api().IndIsInstanceIdValid(*driver_, meta.get(), st.ptr()), EBODRIV_OK);
    EXPECT_EQ(st.code(), EBODRIV_OK);
    EXPECT_EQ(Api().IndIsInstanceIdValid(*driver_, nullptr, st.ptr()), EBODRIV_OK);
}

TEST_F(NameMapEnvironmentTest, NullArgumentsAreTreatedAsAbsent) {
    Status st;
    HostString entity("name_map"), second("");
    Api().IndCountInstances(*driver_, entity.ptr(), second.ptr(), 0, nullptr, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    // Starts at 5 to show that n is written even without an array for the ids; with nowhere to put
    // them the answer is 0, although three were requested.
    int32_t n = 5;
    Api().IndGetInstance(*driver_, entity.ptr(), second.ptr(), 0, 3, nullptr, nullptr, &n,
                         st.ptr());
    EXPECT_EQ(n, 0);
    OwnedId id = MetaId("name_map", b_ + 1);
    Api().IndGetValues(*driver_, id.get(), nullptr, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    // A record without an attribute name asks for nothing, so its type stays unknown even though
    // the instance exists.
    ValueRecord unnamed(nullptr);
    Api().IndGetValues(*driver_, id.get(), unnamed.ptr(), st.ptr());
    EXPECT_EQ(unnamed.type(), EBODRIV_DT_UNKNOWN);
}

}  // namespace
}  // namespace ebotest
