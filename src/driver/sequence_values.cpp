// The attribute values of the entities that carry a channel's values in the
// ASAM ODS manner: the submatrix (a table of the channel's value count rows),
// its local column (implicit, given by two generation parameters, or
// explicit) and the value sequence of an explicit column, read in ranges.
#include <cstdint>
#include <memory>

#include "driver/attribute_table.h"
#include "platform/ascii.h"
#include "plugin/status.h"
#include "plugin/value_record.h"

namespace driver {

namespace {

using Source = const ValueSource &;

bool IsImplicit(EboFile::TOMeasMatrix &reader, int32_t p) {
    return platform::EqualsNoCase(reader.GetChannelType(p), "IMPLICIT");
}

void GenerationParametersGet(Source s, int32_t p, ToValueDa *value, DriverStatus *) {
    // An explicit column has none.
    if (!IsImplicit(s.reader, p)) return;
    const int64_t start = value->start;
    if (start < 1 || start > 2) return;
    int64_t count = value->requested;
    if (start + count - 1 > 2) count = 3 - start;
    // Value i of an implicit channel is start + i * increment.
    double parameters[2];
    parameters[0] = s.reader.GetValue(p, 0);
    parameters[1] = s.reader.GetValue(p, 1) - parameters[0];
    plugin::FillValue(value, parameters + (start - 1), static_cast<int32_t>(count));
}

// Only an explicit column has a value sequence.
void SequenceReferenceGet(Source s, int32_t p, ToValueDa *value, DriverStatus *status) {
    if (!IsImplicit(s.reader, p)) ChannelReferenceGet<kDoubleSequenceEntity>(s, p, value, status);
}

// Values first ... first + count - 1 of channel p, within its values.
bool ReadChannelRange(EboFile::TOMeasMatrix &reader, int32_t p, int64_t first, int64_t count,
                      double *out) {
    // The reader reads only the range (or copies it from values it holds),
    // so reading a channel in portions costs about one read of its data.
    if (!reader.ReadValues(p, static_cast<int>(first), static_cast<int>(count), out)) return false;
    // As after a load of the whole channel for one request: the channel
    // holds no values afterwards. Whether it held any does not matter here,
    // the values have been delivered.
    reader.UnloadChannel(p);
    return true;
}

void SequenceValuesGet(Source s, int32_t p, ToValueDa *value, DriverStatus *status) {
    // Computed in 64 bits, so that no start and requested count can overflow
    // the range end; a start before the first value has nothing to deliver.
    const int64_t start = value->start;
    if (start < 1) return;
    const int64_t total = s.reader.GetValueCount(p);
    int64_t count = value->requested;
    if (total - start + 1 < count) count = total - start + 1;
    if (count <= 0) return;

    // Only the requested range is read: a host that reads a long channel in
    // portions reads its data file about once.
    // (Not value-initialised: the read writes every element.)
    auto values = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(count));
    if (!ReadChannelRange(s.reader, p, start - 1, count, values.get())) {
        plugin::SetCode(status, EBODRIV_NO_VALUE);
        return;
    }
    ReplaceChannelNoValues(s, p, values.get(), count);
    plugin::FillValue(value, values.get(), static_cast<int32_t>(count));
}

constexpr ValueShape kSingle = ValueShape::Single;
constexpr ValueShape kRanged = ValueShape::Ranged;

// clang-format off
constexpr AttributeRow kSubmatrixRows[] = {
    {"name", kSingle, Fill<+[](Source s, int32_t p) { return s.reader.GetChannelName(p); }>},
    {"id", kSingle, Fill<+[](Source s, int32_t p) {
         return IdAttributeValue(s.index.KeyOf(p, kSubmatrixEntity)); }>},
    {"number_of_rows", kSingle, Fill<+[](Source s, int32_t p) {
         return static_cast<int32_t>(s.reader.GetValueCount(p)); }>},
    {"local_columns", kSingle, ChannelReferenceGet<kLocalColumnEntity>},
    {"measurement", kSingle, MeasurementReferenceGet},
};

constexpr AttributeRow kLocalColumnRows[] = {
    {"name", kSingle, Fill<+[](Source s, int32_t p) { return s.reader.GetChannelName(p); }>},
    {"id", kSingle, Fill<+[](Source s, int32_t p) {
         return IdAttributeValue(s.index.KeyOf(p, kLocalColumnEntity)); }>},
    {"independent", kSingle, Fill<+[](Source, int32_t) { return int16_t{0}; }>},
    {"minimum", kSingle, Fill<+[](Source s, int32_t p) { return ExtentOf(s, p).minimum; }>},
    {"maximum", kSingle, Fill<+[](Source s, int32_t p) { return ExtentOf(s, p).maximum; }>},
    {"sequence_representation", kSingle, Fill<+[](Source s, int32_t p) {
         return std::string(IsImplicit(s.reader, p) ? "implicit_linear" : "explicit"); }>},
    {"generation_parameters", kRanged, GenerationParametersGet,
     [](Source s, int32_t p) { return IsImplicit(s.reader, p) ? 2 : 0; }},
    {"values", kSingle, SequenceReferenceGet,
     [](Source s, int32_t p) { return IsImplicit(s.reader, p) ? 0 : 1; }},
    {"submatrix", kSingle, ChannelReferenceGet<kSubmatrixEntity>},
    {"measurement_quantity", kSingle, ChannelReferenceGet<kChannelEntity>},
};

constexpr AttributeRow kDoubleSequenceRows[] = {
    {"values", kRanged, SequenceValuesGet,
     [](Source s, int32_t p) { return static_cast<int32_t>(s.reader.GetValueCount(p)); }},
};
// clang-format on

}  // namespace

const EntityAttributes &SubmatrixAttributes() {
    static constexpr EntityAttributes kAttributes{kSubmatrixRows, true};
    return kAttributes;
}

const EntityAttributes &LocalColumnAttributes() {
    static constexpr EntityAttributes kAttributes{kLocalColumnRows, true};
    return kAttributes;
}

// Any other name leaves the record as the host passed it.
const EntityAttributes &DoubleSequenceAttributes() {
    static constexpr EntityAttributes kAttributes{kDoubleSequenceRows, false};
    return kAttributes;
}

}  // namespace driver
