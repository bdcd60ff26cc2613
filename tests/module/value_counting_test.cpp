// IndCountValues for the application entities on the rig measurement
// (tests/fixtures/values): the count of every attribute agrees with what
// IndGetValues delivers for start 1 and an unlimited requested count.
#include <climits>
#include <ostream>

#include "boundary.h"
#include "value_access.h"

namespace ebotest {
namespace {

// Channel positions as InstanceAt takes them, from 0. The two differ in kind: kTime is implicit,
// with two generation parameters and no value sequence, while kSpeed is explicit and has the
// reverse.
enum RigChannel { kTime = 0, kSpeed = 1 };

// One row of the table: the attribute of the instance at index within its entity, and the count
// expected for it. A count of 0 still expects EBODRIV_OK from the counting call.
struct CountCase {
    const char *entity;
    int32_t index;
    const char *attribute;
    int32_t count;
};

// GoogleTest finds this by argument-dependent lookup and prints the case readably when it fails;
// it must stay in the namespace of CountCase.
std::ostream &operator<<(std::ostream &os, const CountCase &c) {
    return os << c.entity << " " << c.index << " " << c.attribute;
}

class ValueCountTest : public BoundaryTest, public ::testing::WithParamInterface<CountCase> {
protected:
    void SetUp() override {
        BoundaryTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no case counts on a driver
        // without a measurement.
        ASSERT_EQ(d_.Open(Fixture("values/rig.dat")), EBODRIV_OK);
    }

    // GoogleTest builds a new fixture for each case, so every row opens the measurement anew and
    // inherits no state from the row before.
    Driver d_;
};

TEST_P(ValueCountTest, CountsWhatTheAttributeDelivers) {
    const CountCase &c = GetParam();
    OwnedId id = InstanceAt(d_, c.entity, c.index);
    int32_t code = -1;
    EXPECT_EQ(CountValues(d_, id.get(), c.attribute, &code), c.count);
    EXPECT_EQ(code, EBODRIV_OK);

    // Where the attribute has values, they are exactly that many.
    if (c.count > 0) {
        // INT_MAX from start 1 requests more than any row holds, so the delivered count is set by
        // the data: 1000 for the values of the kSpeed double_sequence. Rows with count 0 skip this
        // read because IndGetValues may answer an unknown name with an error where counting
        // answers 0.
        ValueRecord record(c.attribute, 1, INT_MAX);
        EXPECT_EQ(GetValues(d_, id.get(), record), EBODRIV_OK);
        EXPECT_EQ(record.count(), c.count);
    }
}

// The same attribute name can count different things: "values" of the kSpeed localcolumn is 1, the
// id of its sequence, while "values" of the double_sequence is 1000, the numbers themselves.
INSTANTIATE_TEST_SUITE_P(
    Rig, ValueCountTest,
    ::testing::Values(
        CountCase{"EBOMatrix", 0, "name", 1}, CountCase{"EBOMatrix", 0, "date", 1},
        CountCase{"EBOMatrix", 0, "ADDTXT4", 1}, CountCase{"EBOMatrix", 0, "novalue", 1},
        CountCase{"EBOMatrix", 0, "measurement_quantities", 6},
        CountCase{"EBOMatrix", 0, "submatrices", 6},
        // Comment table entries: the third comment has neither name nor text.
        CountCase{"EBOMatrix", 0, "dataset_comments", 2}, CountCase{"EBOMatrix", 0, "comments", 0},
        CountCase{"EBOChannel", kSpeed, "name", 1},
        CountCase{"EBOChannel", kSpeed, "ChnAttrVal6", 1},
        CountCase{"EBOChannel", kSpeed, "chnattrint1", 1},
        CountCase{"EBOChannel", kSpeed, "local_ascii_pointer", 1},
        CountCase{"EBOChannel", kSpeed, "separator_char", 1},
        CountCase{"EBOChannel", kSpeed, "local_columns", 1},
        CountCase{"EBOChannel", kSpeed, "measurement", 1},
        CountCase{"EBOChannel", kSpeed, "ChnAttrVal7", 0},
        CountCase{"EBOChannel", kSpeed, "values", 0},
        CountCase{"submatrix", kSpeed, "number_of_rows", 1},
        CountCase{"submatrix", kTime, "local_columns", 1},
        CountCase{"submatrix", kSpeed, "unit_string", 0},
        CountCase{"localcolumn", kSpeed, "minimum", 1},
        CountCase{"localcolumn", kSpeed, "sequence_representation", 1},
        CountCase{"localcolumn", kSpeed, "measurement_quantity", 1},
        CountCase{"localcolumn", kSpeed, "generation_parameters", 0},
        CountCase{"localcolumn", kTime, "generation_parameters", 2},
        CountCase{"localcolumn", kSpeed, "values", 1}, CountCase{"localcolumn", kTime, "values", 0},
        CountCase{"double_sequence", kSpeed, "values", 1000},
        CountCase{"double_sequence", kSpeed, "Values", 1000},
        CountCase{"double_sequence", kSpeed, "name", 0}, CountCase{"DataSetComment", 0, "name", 1},
        CountCase{"DataSetComment", 1, "id", 1}, CountCase{"DataSetComment", 0, "commentindex", 1},
        CountCase{"DataSetComment", 0, "EBOMatrix", 1}, CountCase{"DataSetComment", 0, "text", 0}));

class ValueCountEdgeTest : public BoundaryTest {};

TEST_F(ValueCountEdgeTest, UnknownEntityAndNullIdCountNothing) {
    Driver d;
    ASSERT_EQ(d.Open(Fixture("values/rig.dat")), EBODRIV_OK);
    OwnedId channel = InstanceAt(d, "EBOChannel", kSpeed);
    // The copy keeps the real key, so only the entity name is wrong. It is not released, since the
    // host did not make it; channel still owns the original id.
    ToInstExIdDa other = *channel;
    other.entity = "Sensor";
    int32_t code = -1;
    EXPECT_EQ(CountValues(d, &other, "name", &code), 0);
    EXPECT_EQ(code, EBODRIV_OK);
    EXPECT_EQ(CountValues(d, nullptr, "name", &code), 0);
    EXPECT_EQ(code, EBODRIV_OK);
}

}  // namespace
}  // namespace ebotest
