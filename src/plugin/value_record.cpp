/*
 * Moves typed values between the driver and the host's value records. The array forms of FillValue
 * end in Fill, which refuses a locked record, empties it, gets a block from HostNew and lets a
 * copy step for the type fill it; the single-value forms call the array forms with one element.
 * FillDoublesInPlace instead writes its new block before the old content goes. In the other
 * direction, StoreNoValueDefault uses the record readers to take one marker into the defaults.
 */
#include "plugin/value_record.h"

#include "plugin/host_services.h"

#include <cstring>
#include <vector>

namespace plugin {

std::string DataTypeName(int32_t code) {
    switch (code) {
    case EBODRIV_DT_BYTE: return "DT_BYTE";
    case EBODRIV_DT_SHORT: return "DT_SHORT";
    case EBODRIV_DT_LONG: return "DT_LONG";
    case EBODRIV_DT_LONGLONG: return "DT_LONGLONG";
    case EBODRIV_DT_FLOAT: return "DT_FLOAT";
    case EBODRIV_DT_DOUBLE: return "DT_DOUBLE";
    case EBODRIV_DT_DATE: return "DT_DATE";
    case EBODRIV_DT_STRING: return "DT_STRING";
    case EBODRIV_DT_BLOB: return "DT_BLOB";
    default: return "DT_UNKNOWN";
    }
}

// Does not look at the lock, so callers that must respect it test IsLocked first, as the fill
// functions here do.
void ClearValue(ToValueDa *record) {
    if (record == nullptr) return;
    if ((record->flags & EBODRIV_FLAG_BORROWED) != 0) {
        // A borrowed block is not the record's to release. The mark has to go, or the next block
        // stored here would count as borrowed and not be released; the other flags stay.
        record->flags &= ~static_cast<uint32_t>(EBODRIV_FLAG_BORROWED);
    } else if (record->data != nullptr) {
        HostDelete(record->type, record->data);
    }
    // Reset after HostDelete, which needs the old type along with the block.
    record->type = EBODRIV_DT_UNKNOWN;
    record->count = 0;
    record->data = nullptr;
}

bool IsLocked(const ToValueDa *record) {
    return record != nullptr && (record->flags & EBODRIV_FLAG_LOCKED) != 0;
}

namespace {

// The steps every member shares; copy puts the n source elements into the
// fresh block (which is only then stored in the record).
template <typename Copy>
bool Fill(ToValueDa *record, int32_t type, bool hasSource, int32_t n, Copy copy) {
    // This test comes before ClearValue, so a refused record keeps its content.
    if (record == nullptr || IsLocked(record)) return false;
    ClearValue(record);
    if (n > 0) {
        // A source is required just for n > 0: a null source with n = 0 still succeeds and leaves
        // an empty record of the given type.
        if (!hasSource) return false;
        void *block = HostNew(type, n);
        if (block == nullptr) return false;
        copy(block);
        record->data = block;
    }
    // A negative n, say -3, is stored as count 0.
    record->count = n > 0 ? n : 0;
    record->type = type;
    return true;
}

template <typename T>
bool FillPlain(ToValueDa *record, int32_t type, const T *source, int32_t n) {
    // Plain byte copy, so T must have the layout of the host's elements for this type code. Fill
    // runs the copy for n > 0 alone, so the cast to size_t does not meet a negative n; 3 doubles
    // copy 24 bytes.
    return Fill(record, type, source != nullptr, n, [&](void *block) {
        std::memcpy(block, source, sizeof(T) * static_cast<size_t>(n));
    });
}

}  // namespace

bool FillValue(ToValueDa *record, const uint8_t *source, int32_t n) {
    return FillPlain(record, EBODRIV_DT_BYTE, source, n);
}

bool FillValue(ToValueDa *record, const int16_t *source, int32_t n) {
    return FillPlain(record, EBODRIV_DT_SHORT, source, n);
}

bool FillValue(ToValueDa *record, const int32_t *source, int32_t n) {
    return FillPlain(record, EBODRIV_DT_LONG, source, n);
}

bool FillValue(ToValueDa *record, const int64_t *source, int32_t n) {
    return FillPlain(record, EBODRIV_DT_LONGLONG, source, n);
}

bool FillValue(ToValueDa *record, const double *source, int32_t n) {
    return FillPlain(record, EBODRIV_DT_DOUBLE, source, n);
}

bool FillValue(ToValueDa *record, const DateValue *source, int32_t n) {
    return Fill(record, EBODRIV_DT_DATE, source != nullptr, n, [&](void *block) {
        DateValue *target = static_cast<DateValue *>(block);
        for (int32_t i = 0; i < n; ++i) target[i] = source[i];
    });
}

bool FillValue(ToValueDa *record, const char *const *source, int32_t n) {
    // The host copies the texts into the block; the driver never writes a
    // string block itself.
    return Fill(record, EBODRIV_DT_STRING, source != nullptr, n, [&](void *block) {
        // The cast drops a const that the wrapper's parameter does not have.
        HostSetStringArray(block, const_cast<const char **>(source), n);
    });
}

bool FillValue(ToValueDa *record, const std::string *source, int32_t n) {
    // Fill tests this again; testing here avoids building the pointer array for a record that
    // would be refused.
    if (record == nullptr || IsLocked(record)) return false;
    // The texts' pointers; a few (a name, a row's aliases) need no array
    // of their own.
    constexpr int32_t kFew = 8;
    const char *few[kFew] = {};
    std::vector<const char *> many;
    const char **texts = few;
    // Eight texts still fit in few; the ninth brings in the vector. If its allocation throws, the
    // record has not been cleared yet.
    if (source != nullptr && n > kFew) {
        many.resize(static_cast<size_t>(n));
        texts = many.data();
    }
    if (source != nullptr)
        for (int32_t i = 0; i < n; ++i) texts[i] = source[i].c_str();
    // The pointers refer into source's strings, which stay alive during this call. A null source
    // is passed on as null so that Fill clears the record and answers false.
    return FillValue(record, source != nullptr ? texts : nullptr, n);
}

// Stores the id pointers themselves as pointer-sized handles, null ones included. After success
// the record refers to the same ids, which is why PendingIds::Deliver then forgets them.
bool FillValue(ToValueDa *record, ToInstExIdDa *const *source, int32_t n) {
    return Fill(record, EBODRIV_DT_INSTANCE, source != nullptr, n, [&](void *block) {
        uintptr_t *target = static_cast<uintptr_t *>(block);
        for (int32_t i = 0; i < n; ++i) target[i] = reinterpret_cast<uintptr_t>(source[i]);
    });
}

InPlaceFill FillDoublesInPlace(ToValueDa *record, int32_t n,
                               bool (*write)(void *context, double *block), void *context) {
    if (record == nullptr || IsLocked(record) || n <= 0) return InPlaceFill::Locked;
    void *block = HostNew(EBODRIV_DT_DOUBLE, n);
    if (block == nullptr) return InPlaceFill::NoBlock;
    bool written = false;
    try {
        written = write(context, static_cast<double *>(block));
    } catch (...) {
        // Out of memory while reading: the block goes back before the
        // failure goes on to the export's answer.
        HostDelete(EBODRIV_DT_DOUBLE, block);
        throw;
    }
    if (!written) {
        HostDelete(EBODRIV_DT_DOUBLE, block);
        return InPlaceFill::Failed;
    }
    // Must run before the new fields are stored: it releases the old block by the old type and
    // clears a borrowed mark that would otherwise apply to the new block.
    ClearValue(record);
    record->data = block;
    record->count = n;
    record->type = EBODRIV_DT_DOUBLE;
    return InPlaceFill::Filled;
}

// In these forms the address of the parameter selects the array overload of the same type; the
// parameter lives until the copy is done.
bool FillValue(ToValueDa *record, uint8_t value) { return FillValue(record, &value, 1); }
bool FillValue(ToValueDa *record, int16_t value) { return FillValue(record, &value, 1); }
bool FillValue(ToValueDa *record, int32_t value) { return FillValue(record, &value, 1); }
bool FillValue(ToValueDa *record, int64_t value) { return FillValue(record, &value, 1); }
bool FillValue(ToValueDa *record, double value) { return FillValue(record, &value, 1); }
bool FillValue(ToValueDa *record, const DateValue &value) { return FillValue(record, &value, 1); }
bool FillValue(ToValueDa *record, const std::string &value) {
    return FillValue(record, &value, 1);
}
bool FillValue(ToValueDa *record, ToInstExIdDa *value) { return FillValue(record, &value, 1); }

int32_t ValueType(const ToValueDa *record) {
    if (record == nullptr || IsLocked(record)) return EBODRIV_DT_UNKNOWN;
    return record->type;
}

void *ValueData(const ToValueDa *record) {
    if (record == nullptr || IsLocked(record)) return nullptr;
    return record->data;
}

// Unlike ValueType and ValueData, this reads the name of a locked record too.
std::string ValueAttribute(const ToValueDa *record) {
    return record == nullptr ? std::string() : TextOf(record->attribute);
}

DateValue ToDateValue(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      int32_t second) {
    // Days before each month's first day, for common and leap years.
    static const int kCommon[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    static const int kLeap[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    // The casts keep the low 16 bits, so year 40000 becomes -25536 and is then clamped to 0.
    int64_t y = static_cast<int16_t>(year);
    int64_t mo = static_cast<int16_t>(month);
    int64_t d = static_cast<int16_t>(day);
    int64_t h = static_cast<int16_t>(hour);
    int64_t mi = static_cast<int16_t>(minute);
    int64_t s = static_cast<int16_t>(second);
    if (y < 0) y = 0;
    mo = mo < 1 ? 1 : (mo > 12 ? 12 : mo);
    // The limit is 31 whatever the month, so 31 February 2001 counts on to 3 March. Hour, minute
    // and second are not clamped: hour 24 gives midnight of the next day.
    d = d < 1 ? 1 : (d > 31 ? 31 : d);
    // Picks the month table. For 1 March 2000 it gives 60, and the sum below is 60 + 4 + 499 - 19
    // + 730000 - 365 = 730179 days.
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Integer division truncates toward zero, so year 0 adds no leap days.
    int64_t days = (leap ? kLeap : kCommon)[mo - 1] + (y - 1) / 400 + (y - 1) / 4 -
                   (y - 1) / 100 + 365 * y - 365;
    // The two constants add 365 days, which puts the start of year 0 at 0, since days is -365
    // there. Midnight of 1 March 2000 becomes (730179 + 365) * 86400 = 63119001600.
    double seconds = static_cast<double>((d - 1) * 86400 + h * 3600 + mi * 60 + s) +
                     static_cast<double>(days) * 86400.0 + 31622400.0 - 86400.0;
    return DateValue{seconds, 0.0};
}

namespace {

// The first element of a host block, read without assuming its alignment.
template <typename T>
T FirstElement(const void *data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

}  // namespace

// An accepted record changes the one default of its type; the others keep their values.
void StoreNoValueDefault(NoValueDefaults &defaults, const ToValueDa &record) {
    if (ValueAttribute(&record) != "NOVALUE") return;
    int32_t type = ValueType(&record);
    const void *data = ValueData(&record);
    // Also stops a locked record, whose name was readable above but whose type reads as
    // EBODRIV_DT_UNKNOWN.
    if (type < EBODRIV_DT_BYTE || type > EBODRIV_DT_INSTANCE) return;
    // A marker needs an element to read: a record without one keeps the default.
    if (data == nullptr || record.count < 1) return;
    switch (type) {
    case EBODRIV_DT_BYTE: defaults.byteValue = FirstElement<uint8_t>(data); break;
    case EBODRIV_DT_SHORT: defaults.shortValue = FirstElement<int16_t>(data); break;
    case EBODRIV_DT_LONG: defaults.longValue = FirstElement<int32_t>(data); break;
    case EBODRIV_DT_LONGLONG: defaults.longLongValue = FirstElement<int64_t>(data); break;
    case EBODRIV_DT_FLOAT: defaults.floatValue = FirstElement<float>(data); break;
    case EBODRIV_DT_DOUBLE: defaults.doubleValue = FirstElement<double>(data); break;
    case EBODRIV_DT_DATE: defaults.dateValue = FirstElement<DateValue>(data); break;
    case EBODRIV_DT_STRING: {
        const char *text = FirstElement<const char *>(data);
        // Assigning copies the characters, so the default does not depend on the host's block
        // afterwards.
        if (text != nullptr) defaults.stringValue = text;
        break;
    }
    case EBODRIV_DT_INSTANCE: defaults.instanceValue = FirstElement<uintptr_t>(data); break;
    default: break;
    }
}

}  // namespace plugin
