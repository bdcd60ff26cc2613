// Data-set comments through IndGetValues: name, text, index, the reference
// to the measurement and the key, from the comment table of the last header
// load (also after a Refresh with a changed header).
#include "boundary.h"
#include "scratch_measurement.h"
#include "value_access.h"

namespace ebotest {
namespace {

class CommentValuesTest : public BoundaryTest {
protected:
    std::string Text(EboDriver d, ToInstExIdDa *id, const char *attribute) {
        ValueRecord record(attribute);
        EXPECT_EQ(GetValues(d, id, record), EBODRIV_OK);
        if (record.type() != EBODRIV_DT_STRING) {
            ADD_FAILURE() << attribute << " has type " << record.type();
            return {};
        }
        return record.Text(0);
    }
};

// rig.dat: "Warm-up done" named "Start", "Second pass" without a name, and a
// third comment line without name or text.
TEST_F(CommentValuesTest, NameTextAndIndexOfEachPosition) {
    Driver d;
    ASSERT_EQ(d.Open(Fixture("values/rig.dat")), EBODRIV_OK);
    const char *names[] = {"Start", "", ""};
    const char *texts[] = {"Warm-up done", "Second pass", ""};
    for (int32_t p = 0; p < 3; ++p) {
        OwnedId id = InstanceAt(d, "DataSetComment", p);
        EXPECT_EQ(Text(d, id.get(), "name"), names[p]) << p;
        EXPECT_EQ(Text(d, id.get(), "DESCRIPTION"), texts[p]) << p;
        ValueRecord index("CommentIndex");
        EXPECT_EQ(GetValues(d, id.get(), index), EBODRIV_OK);
        ASSERT_EQ(index.type(), EBODRIV_DT_LONG);
        EXPECT_EQ(index.At<int32_t>(0), p + 1);
    }
}

TEST_F(CommentValuesTest, KeyForAnyStartReferenceAndUnknownNames) {
    Driver d;
    ASSERT_EQ(d.Open(Fixture("values/rig.dat")), EBODRIV_OK);
    OwnedId comment = InstanceAt(d, "DataSetComment", 1);
    OwnedId measurement = InstanceAt(d, "EBOMatrix", 0);

    ValueRecord id("id", 2);
    EXPECT_EQ(GetValues(d, comment.get(), id), EBODRIV_OK);
    ASSERT_EQ(id.type(), EBODRIV_DT_LONGLONG);
    EXPECT_EQ(id.At<int64_t>(0), static_cast<int64_t>(comment->key));

    ValueRecord owner("EBOMatrix");
    EXPECT_EQ(GetValues(d, comment.get(), owner), EBODRIV_OK);
    ASSERT_EQ(owner.type(), EBODRIV_DT_INSTANCE);
    ASSERT_EQ(owner.count(), 1);
    EXPECT_EQ(owner.Id(0)->key, measurement->key);

    ValueRecord later("description", 2), unknown("text");
    EXPECT_EQ(GetValues(d, comment.get(), later), EBODRIV_OK);
    EXPECT_EQ(later.type(), kUntouchedType);
    EXPECT_EQ(GetValues(d, comment.get(), unknown), EBODRIV_UNKNOWN_ATTRIBUTE);
    EXPECT_EQ(unknown.type(), kUntouchedType);
}

TEST_F(CommentValuesTest, RefreshShowsTheChangedHeaderAtTheSamePositions) {
    ScratchMeasurement m;
    const std::string path = m.WriteHeader({"102,old text", "106,old name"}, {});
    Driver d;
    ASSERT_EQ(d.Open(path), EBODRIV_OK);
    OwnedId id = InstanceAt(d, "DataSetComment", 0);
    EXPECT_EQ(Text(d, id.get(), "description"), "old text");

    m.WriteHeader({"102,new text", "106,new name"}, {});
    EXPECT_EQ(Api().IndRefresh(d), 1);
    EXPECT_EQ(Text(d, id.get(), "name"), "new name");
    EXPECT_EQ(Text(d, id.get(), "description"), "new text");
}

TEST_F(CommentValuesTest, AFailedInitializeKeepsTheCommentsOfTheLastGoodLoad) {
    // The comment list and the texts stay those of the header last read,
    // with an empty entry left out, although the file now holds no header.
    ScratchMeasurement m;
    const std::string path =
        m.WriteHeader({"102,first", "106,One", "102,", "102,third"}, {});
    Driver d;
    ASSERT_EQ(d.Open(path), EBODRIV_OK);
    OwnedId id = InstanceAt(d, "DataSetComment", 2);
    OwnedId measurement = InstanceAt(d, "EBOMatrix", 0);

    m.WriteData("measurement.dat", "no header here\r\n");
    EXPECT_EQ(d.Open(path), EBODRIV_FILE_ERROR);
    EXPECT_EQ(Text(d, id.get(), "description"), "third");
    ValueRecord list("dataset_comments", 1, 10);
    EXPECT_EQ(GetValues(d, measurement.get(), list), EBODRIV_OK);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(InstanceName(list.Id(0)), "One");
    EXPECT_EQ(InstanceName(list.Id(1)), "Comment3");
    EXPECT_EQ(list.Id(1)->key, id->key);
}

}  // namespace
}  // namespace ebotest
