// Value records: type codes, the fill operations that put typed values into
// the host's ToValueDa records through its allocator, and the per-type
// no-value defaults that the host sets through IndSetDefaults.
#pragma once

#include "plugin/ebodriv.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace plugin {

// Per-type no-value markers of a driver object; only the double entry is
// consulted when values are delivered.
struct NoValueDefaults {
    uint8_t byteValue = 0;
    int16_t shortValue = -32767;
    int32_t longValue = -1234567890;
    int64_t longLongValue = -1234567890;
    float floatValue = 1.111111e30f;
    double doubleValue = 1.1111111e300;
    DateValue dateValue{0.0, 0.0};
    std::string stringValue = ";;;;;";
    uintptr_t instanceValue = 0;  // an instance-reference element is pointer-sized
};

// The name of a type code ("DT_BYTE", ...). Code 9, the instance reference,
// has no name of its own: like every unknown code it is "DT_UNKNOWN".
std::string DataTypeName(int32_t code);

// Releases the record's data block (through DaDelete, unless the record marks
// it borrowed, in which case only that mark is cleared) and leaves the record
// empty: type 0, count 0, no data.
void ClearValue(ToValueDa *record);

// The FillValue family: each clears the record and fills it with n elements
// of one type in a block from the host's DaNew. A locked record is left
// untouched. With n <= 0 the record ends with count 0, the member's type code
// and no data; with a null source or a failing DaNew it stays cleared.
// Answers true when the record now holds the n elements (always for n <= 0),
// false when the record is locked or the block could not be made, so that a
// caller can release what it made for the record.
bool FillValue(ToValueDa *record, const uint8_t *source, int32_t n);       // DT_BYTE
bool FillValue(ToValueDa *record, const int16_t *source, int32_t n);       // DT_SHORT
bool FillValue(ToValueDa *record, const int32_t *source, int32_t n);       // DT_LONG
bool FillValue(ToValueDa *record, const int64_t *source, int32_t n);       // DT_LONGLONG
bool FillValue(ToValueDa *record, const double *source, int32_t n);        // DT_DOUBLE
bool FillValue(ToValueDa *record, const DateValue *source, int32_t n);     // DT_DATE
bool FillValue(ToValueDa *record, const std::string *source, int32_t n);   // DT_STRING
bool FillValue(ToValueDa *record, const char *const *source, int32_t n);   // DT_STRING
bool FillValue(ToValueDa *record, ToInstExIdDa *const *source, int32_t n); // instance refs

// Fills the record with n doubles (n > 0) that write puts straight into a
// fresh block from the host's DaNew, so that a long range needs no array of
// its own beside the host's. write answers whether it wrote all n.
// - Filled: the record holds the block, as FillValue with the values leaves it.
// - Locked: the record is null or locked (or n is not positive); nothing was
//   called or written.
// - NoBlock: DaNew gave none; nothing was written and the record is untouched
//   (FillValue would have cleared it: the caller clears it once it knows the
//   values could be had, so that a failing read leaves the record as it was).
// - Failed: write answered false; the block went back through DaDelete and
//   the record is untouched. (An exception from write, too, sends the block
//   back before it goes on.)
// The record's previous block is released only once the new one is filled.
enum class InPlaceFill { Filled, Locked, NoBlock, Failed };
// write is called as write(context, block).
InPlaceFill FillDoublesInPlace(ToValueDa *record, int32_t n,
                               bool (*write)(void *context, double *block), void *context);
// The same with any callable write(block), called in place (not copied).
template <typename Write>
InPlaceFill FillDoublesInPlace(ToValueDa *record, int32_t n, Write &&write) {
    using Callable = std::remove_reference_t<Write>;
    return FillDoublesInPlace(
        record, n,
        [](void *context, double *block) -> bool { return (*static_cast<Callable *>(context))(block); },
        const_cast<void *>(static_cast<const void *>(std::addressof(write))));
}

// Single-value forms (n = 1).
bool FillValue(ToValueDa *record, uint8_t value);
bool FillValue(ToValueDa *record, int16_t value);
bool FillValue(ToValueDa *record, int32_t value);
bool FillValue(ToValueDa *record, int64_t value);
bool FillValue(ToValueDa *record, double value);
bool FillValue(ToValueDa *record, const DateValue &value);
bool FillValue(ToValueDa *record, const std::string &value);
bool FillValue(ToValueDa *record, ToInstExIdDa *value);

// Readers of a record the host passed. A locked record shows type 0 and no
// data; a null record shows nothing at all.
bool IsLocked(const ToValueDa *record);
int32_t ValueType(const ToValueDa *record);
void *ValueData(const ToValueDa *record);
// The attribute name, empty when the record or its name is null.
std::string ValueAttribute(const ToValueDa *record);

// Seconds since the calendar's origin for a date and time of day; every
// argument is taken as a signed 16-bit number, the year clamped at 0, the
// month to 1..12 and the day to 1..31. The fraction is always 0.
DateValue ToDateValue(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      int32_t second);

// Takes over the no-value marker that a "NOVALUE" record carries (first
// element of its block, by its type code) into defaults. Records with another
// name, a type outside 1..9, no elements, no data block or a null text are
// passed over.
void StoreNoValueDefault(NoValueDefaults &defaults, const ToValueDa &record);

}  // namespace plugin
