// Reading instances and attribute values through the exports, as a host
// does, for the value tests.
#pragma once

#include <cstdint>
#include <vector>

#include "boundary.h"

namespace ebotest {

// Type code the tests put into a record before a request, to see whether
// the driver touched it.
inline constexpr int32_t kUntouchedType = 77;
// The driver's double no-value default while the host has set none.
inline constexpr double kDoubleNoValue = 1.1111111e300;

// The id of instance index (from 0) of entity; null (after a failure) when
// there is none.
OwnedId InstanceAt(EboDriver d, const char *entity, int32_t index);

// IndGetValues for id into record (its type first set to kUntouchedType);
// answers the status code.
int32_t GetValues(EboDriver d, ToInstExIdDa *id, ValueRecord &record);

// IndCountValues for attribute of id; the code goes to *code when given.
int32_t CountValues(EboDriver d, ToInstExIdDa *id, const char *attribute, int32_t *code = nullptr);

// Checks that record holds exactly one value, of type: text for DT_STRING,
// number for a numeric type (for DT_DATE its seconds, with no fraction).
void ExpectOneValue(const ValueRecord &record, int32_t type, const char *text, double number);

// The DT_DOUBLE elements of a record (empty for another type).
std::vector<double> Doubles(const ValueRecord &record);

// The values start ... start + requested - 1 of the double_sequence of
// channel index, as IndGetValues delivers them; *code gets the status.
std::vector<double> SequenceValues(EboDriver d, int32_t index, int32_t start, int32_t requested,
                                   int32_t *code = nullptr);

}  // namespace ebotest
