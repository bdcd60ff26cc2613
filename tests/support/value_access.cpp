/*
 * Wraps the driver's calls for instances, values and counts so that a test gets plain C++ results.
 * SequenceValues chains the others: InstanceAt finds the id, GetValues fills a record for it, and
 * Doubles copies the elements out. InstanceAt reports its own failures, while GetValues and
 * CountValues hand the status code back for the test to judge.
 */
#include "value_access.h"

namespace ebotest {

OwnedId InstanceAt(EboDriver d, const char *entity, int32_t index) {
    Status st;
    std::vector<OwnedId> ids = GetInstances(d, entity, index, 1, st.ptr());
    EXPECT_EQ(st.code(), EBODRIV_OK);
    if (ids.size() != 1) {
        ADD_FAILURE() << "no instance " << index << " of " << entity;
        return nullptr;
    }
    // An element of a vector is not moved implicitly on return, so the move is spelled out.
    return std::move(ids[0]);
}

int32_t GetValues(EboDriver d, ToInstExIdDa *id, ValueRecord &record) {
    record.ptr()->type = kUntouchedType;
    Status st(7);
    Api().IndGetValues(d, id, record.ptr(), st.ptr());
    return st.code();
}

int32_t CountValues(EboDriver d, ToInstExIdDa *id, const char *attribute, int32_t *code) {
    HostString name(attribute);
    // No real count is negative, so -5 coming back shows that the call wrote none.
    int32_t count = -5;
    Status st(7);
    Api().IndCountValues(d, id, name.ptr(), &count, st.ptr());
    if (code != nullptr) *code = st.code();
    return count;
}

void ExpectOneValue(const ValueRecord &record, int32_t type, const char *text, double number) {
    // The type decides below how the element is read, so a wrong type or count has to stop here.
    // ASSERT_EQ returns from this function only; the calling test goes on.
    ASSERT_EQ(record.type(), type);
    ASSERT_EQ(record.count(), 1);
    switch (type) {
        case EBODRIV_DT_STRING:
            EXPECT_EQ(record.Text(0), text);
            break;
        case EBODRIV_DT_BYTE:
            EXPECT_EQ(record.At<uint8_t>(0), number);
            break;
        case EBODRIV_DT_SHORT:
            EXPECT_EQ(record.At<int16_t>(0), number);
            break;
        case EBODRIV_DT_LONG:
            EXPECT_EQ(record.At<int32_t>(0), number);
            break;
        case EBODRIV_DT_LONGLONG:
            // The comparison is made in double, exact for whole numbers up to 2^53.
            EXPECT_EQ(record.At<int64_t>(0), number);
            break;
        case EBODRIV_DT_DOUBLE:
            EXPECT_EQ(record.At<double>(0), number);
            break;
        case EBODRIV_DT_DATE:
            EXPECT_EQ(record.At<DateValue>(0).seconds, number);
            EXPECT_EQ(record.At<DateValue>(0).fraction, 0.0);
            break;
        default:
            FAIL() << "no check for type " << type;
    }
}

std::vector<double> Doubles(const ValueRecord &record) {
    std::vector<double> values;
    // Elements of another type are not read as doubles.
    if (record.type() != EBODRIV_DT_DOUBLE) return values;
    for (int32_t i = 0; i < record.count(); ++i) values.push_back(record.At<double>(i));
    return values;
}

std::vector<double> SequenceValues(EboDriver d, int32_t index, int32_t start, int32_t requested,
                                   int32_t *code) {
    OwnedId id = InstanceAt(d, "double_sequence", index);
    ValueRecord record("values", start, requested);
    const int32_t c = GetValues(d, id.get(), record);
    if (code != nullptr) *code = c;
    // The values are copied before the record goes out of scope. A start of 3 with 2 requested
    // asks for values 3 and 4.
    return Doubles(record);
}

}  // namespace ebotest
