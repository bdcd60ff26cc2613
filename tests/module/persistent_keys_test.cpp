// Persistent instance keys through IndGetPersistentInstanceKey and
// IndGetInstanceByPersistentInstanceKey: the text made from an id, read back
// to an id of the same instance, and the texts that are not read.
#include "boundary.h"

#include <ostream>

namespace ebotest {
namespace {

const char kMeasurement[] = "instances_brake_test";

// Stands in the output argument to show that the driver did not write it;
// never released.
ToInstExIdDa *const kUntouched = reinterpret_cast<ToInstExIdDa *>(uintptr_t{0x5a5a});

class PersistentKeysTest : public BoundaryTest {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        ASSERT_EQ(d_.Open(Fixture("instances_brake_test.dat")), EBODRIV_OK);
    }

    // The persistent key of id; *code gets the status code.
    std::string KeyOf(const ToInstExIdDa *id, int32_t *code = nullptr) {
        HostString key("before");
        Status st;
        Api().IndGetPersistentInstanceKey(d_, const_cast<ToInstExIdDa *>(id), key.ptr(), st.ptr());
        if (code != nullptr) *code = st.code();
        return key.str();
    }

    // The id the driver makes from key; *code gets the status code. A case
    // where the driver leaves the output alone gives an empty handle here.
    OwnedId Resolve(const std::string &key, int32_t *code = nullptr, bool *written = nullptr) {
        HostString text(key);
        Status st;
        ToInstExIdDa *out = kUntouched;
        Api().IndGetInstanceByPersistentInstanceKey(d_, text.ptr(), &out, st.ptr());
        if (code != nullptr) *code = st.code();
        if (written != nullptr) *written = out != kUntouched;
        return OwnedId(out == kUntouched ? nullptr : out);
    }

    Driver d_;
};

// An entity whose keys are read back: the key of each instance in listing
// order and the instance name of the id made from it.
struct RoundTripCase {
    const char *entity;
    std::vector<std::string> keys;
    std::vector<std::string> names;
};

std::ostream &operator<<(std::ostream &os, const RoundTripCase &c) {
    return os << c.entity;
}

class RoundTripTest : public PersistentKeysTest,
                      public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, KeyReadsBackToTheSameInstance) {
    const RoundTripCase &c = GetParam();
    Status st;
    const std::vector<OwnedId> listed = GetInstances(d_, c.entity, 0, 0, st.ptr());
    ASSERT_EQ(listed.size(), c.keys.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        int32_t code = -1;
        EXPECT_EQ(KeyOf(listed[i].get(), &code), c.keys[i]);
        EXPECT_EQ(code, EBODRIV_OK);

        Host().EboHostResetCalls();
        const OwnedId back = Resolve(c.keys[i], &code);
        ASSERT_NE(back, nullptr) << c.keys[i];
        EXPECT_EQ(code, EBODRIV_OK);
        EXPECT_EQ(back->key, listed[i]->key) << c.keys[i];
        EXPECT_STREQ(back->entity, c.entity);
        EXPECT_EQ(InstanceName(back.get()), c.names[i]) << c.keys[i];
        EXPECT_EQ(Host().EboHostCalls(EBOHOST_CREATE_ID), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entities, RoundTripTest,
    ::testing::Values(RoundTripCase{"EBOMatrix", {"EBOMatrix 1"}, {kMeasurement}},
                      // Channels count from 1 in a key.
                      RoundTripCase{"EBOChannel",
                                    {"EBOChannel 1", "EBOChannel 2", "EBOChannel 3", "EBOChannel 4",
                                     "EBOChannel 5", "EBOChannel 6"},
                                    {"Time", "Speed", "Pressure", "Pedal", "Temp", "Yaw"}},
                      // Submatrices keep the position and are named after the measurement.
                      RoundTripCase{"submatrix",
                                    {"submatrix 0", "submatrix 1", "submatrix 2", "submatrix 3",
                                     "submatrix 4", "submatrix 5"},
                                    std::vector<std::string>(6, kMeasurement)},
                      // Comments count from 1 and are named by their comment name; one
                      // with a text but no name is "Comment" and its number, one with
                      // neither has no name.
                      RoundTripCase{"DataSetComment",
                                    {"DataSetComment 1", "DataSetComment 2", "DataSetComment 3",
                                     "DataSetComment 4"},
                                    {"Surface", "Comment2", "", "Comment4"}}),
    [](const auto &info) { return std::string(info.param.entity); });

TEST_F(PersistentKeysTest, KeysOfOtherEntitiesAndSpellingsAreWrittenButNotRead) {
    // The number follows the entity name exactly as the id carries it: only
    // EBOChannel and DataSetComment count from 1.
    const struct {
        const char *entity;
        const char *key;  // of the instance at position 2
    } cases[] = {
        {"localcolumn", "localcolumn 2"},       {"double_sequence", "double_sequence 2"},
        {"ebochannel", "ebochannel 2"},         {"SUBMATRIX", "SUBMATRIX 2"},
        {"datasetcomment", "datasetcomment 2"},
    };
    for (const auto &c : cases) {
        Status st;
        const std::vector<OwnedId> listed = GetInstances(d_, c.entity, 2, 1, st.ptr());
        ASSERT_EQ(listed.size(), 1u) << c.entity;
        int32_t code = -1;
        EXPECT_EQ(KeyOf(listed[0].get(), &code), c.key);
        EXPECT_EQ(code, EBODRIV_OK);

        bool written = true;
        EXPECT_EQ(Resolve(c.key, &code, &written), nullptr);
        EXPECT_EQ(code, EBODRIV_BAD_PERSISTENT_KEY) << c.key;
        EXPECT_FALSE(written) << c.key;
    }
}

TEST_F(PersistentKeysTest, AKeyResolvedFirstGivesTheKeyLaterListingsUse) {
    const OwnedId third = Resolve("EBOChannel 3");
    const OwnedId sub = Resolve("submatrix 3");
    ASSERT_NE(third, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(InstanceName(third.get()), "Pressure");
    EXPECT_EQ(InstanceName(sub.get()), kMeasurement);  // not channel 3's name "Pedal"
    Status st;
    EXPECT_EQ(GetInstances(d_, "EBOChannel", 2, 1, st.ptr())[0]->key, third->key);
    EXPECT_EQ(GetInstances(d_, "submatrix", 3, 1, st.ptr())[0]->key, sub->key);
}

// How a key text is read: blanks, numbers out of the file, and what is not
// a readable number.
struct ReadCase {
    const char *text;
    const char *key;  // the key of the id made from text; nullptr: code 28, no id
};

std::ostream &operator<<(std::ostream &os, const ReadCase &c) {
    return os << '"' << c.text << '"';
}

class KeyReadingTest : public PersistentKeysTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(KeyReadingTest, ReadsTheEntityAndTheNumber) {
    const ReadCase &c = GetParam();
    Host().EboHostResetCalls();
    int32_t code = -1;
    bool written = false;
    const OwnedId id = Resolve(c.text, &code, &written);
    if (c.key == nullptr) {
        EXPECT_EQ(code, EBODRIV_BAD_PERSISTENT_KEY);
        EXPECT_FALSE(written);
        EXPECT_EQ(Host().EboHostCalls(EBOHOST_CREATE_ID), 0);
        return;
    }
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(code, EBODRIV_OK);
    EXPECT_EQ(KeyOf(id.get()), c.key);
    // The same instance as the key written plainly.
    const OwnedId plain = Resolve(c.key);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->key, id->key);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeyReadingTest,
    ::testing::Values(
        // White space before, between and after; leading zeros; what
        // follows the number is not read.
        ReadCase{"   EBOChannel 2", "EBOChannel 2"},
        ReadCase{"\tEBOChannel \t 2\r\n", "EBOChannel 2"},
        ReadCase{"EBOChannel 002", "EBOChannel 2"}, ReadCase{"EBOChannel 2x", "EBOChannel 2"},
        ReadCase{"DataSetComment 4 5", "DataSetComment 4"},
        // Numbers that address no instance of the file still make an id,
        // up to the largest 32-bit signed number; the key written from it
        // does not wrap.
        ReadCase{"EBOChannel 2147483647", "EBOChannel 2147483647"},
        ReadCase{"DataSetComment 2147483647", "DataSetComment 2147483647"},
        ReadCase{"submatrix 2147483647", "submatrix 2147483647"},
        ReadCase{"EBOMatrix 0", "EBOMatrix 0"}, ReadCase{"EBOChannel 0", "EBOChannel 0"},
        ReadCase{"EBOChannel 00000000000000000007", "EBOChannel 7"},
        // No entity or no readable number.
        ReadCase{"", nullptr}, ReadCase{"   ", nullptr}, ReadCase{"EBOChannel", nullptr},
        ReadCase{"EBOChannel  ", nullptr}, ReadCase{"EBOChannel x", nullptr},
        ReadCase{"EBOChannel -1", nullptr}, ReadCase{"EBOChannel +1", nullptr},
        ReadCase{"EBOChannel1", nullptr}, ReadCase{"EBOChannel 2147483648", nullptr},
        ReadCase{"EBOMatrix 4294967296", nullptr}, ReadCase{"EBOMatrix 4294967297", nullptr},
        ReadCase{"EBOChannel 99999999999", nullptr},
        // Entities that are not read, or not in this spelling.
        ReadCase{"ebochannel 1", nullptr}, ReadCase{"EBOMATRIX 1", nullptr},
        ReadCase{"localcolumn 0", nullptr}, ReadCase{"double_sequence 0", nullptr},
        ReadCase{"Channels 1", nullptr}, ReadCase{"name_map 1", nullptr}));

TEST_F(PersistentKeysTest, IdsWithoutAnEntityHaveNoKey) {
    ToInstExIdDa nameless{nullptr, nullptr, 1};
    const char *empty = "";
    OwnedId emptyName(Host().CreateToInstExIdDa(&empty, 1, &empty, nullptr));
    for (const ToInstExIdDa *id :
         {static_cast<const ToInstExIdDa *>(nullptr), static_cast<const ToInstExIdDa *>(&nameless),
          static_cast<const ToInstExIdDa *>(emptyName.get())}) {
        int32_t code = -1;
        EXPECT_EQ(KeyOf(id, &code), "");
        EXPECT_EQ(code, EBODRIV_BAD_PERSISTENT_KEY);
    }
    // An id whose key this driver never gave addresses position 0.
    const char *entity = "EBOChannel";
    OwnedId foreign(Host().CreateToInstExIdDa(&entity, 0xFFFFFF00u, &entity, nullptr));
    EXPECT_EQ(KeyOf(foreign.get()), "EBOChannel 1");
}

TEST_F(PersistentKeysTest, AnIdTheHostCannotMakeLeavesAnEmptyHandleAnd81) {
    Host().EboHostFailCreateIdAt(1);
    int32_t code = -1;
    bool written = false;
    EXPECT_EQ(Resolve("EBOChannel 1", &code, &written), nullptr);
    EXPECT_TRUE(written);
    EXPECT_EQ(code, EBODRIV_NO_MEMORY);
    EXPECT_GT(Host().EboHostInjectedFailures(), 0);

    // The key was assigned all the same: the next id carries it.
    const OwnedId again = Resolve("EBOChannel 1", &code);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(code, EBODRIV_OK);
    Status st;
    EXPECT_EQ(GetInstances(d_, "EBOChannel", 0, 1, st.ptr())[0]->key, again->key);
}

TEST_F(PersistentKeysTest, NoPlaceForTheIdMakesNone) {
    HostString text("EBOChannel 1");
    Status st;
    Host().EboHostResetCalls();
    Api().IndGetInstanceByPersistentInstanceKey(d_, text.ptr(), nullptr, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_MISSING_ARGUMENT);
    EXPECT_EQ(Host().EboHostCalls(EBOHOST_CREATE_ID), 0);
}

TEST_F(PersistentKeysTest, ADriverWithoutAFileMakesIdsWithoutNames) {
    Driver unopened;
    for (const char *key : {"EBOMatrix 1", "EBOChannel 1", "DataSetComment 1"}) {
        HostString text(key);
        Status st;
        ToInstExIdDa *out = kUntouched;
        Api().IndGetInstanceByPersistentInstanceKey(unopened, text.ptr(), &out, st.ptr());
        ASSERT_NE(out, kUntouched) << key;
        const OwnedId id(out);
        ASSERT_NE(id, nullptr) << key;
        EXPECT_EQ(st.code(), EBODRIV_OK);
        EXPECT_EQ(InstanceName(id.get()), "") << key;
    }
}

}  // namespace
}  // namespace ebotest
