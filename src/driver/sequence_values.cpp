// The attribute values of the entities that carry a channel's values in the
// ASAM ODS manner: the submatrix (a table of the channel's value count rows),
// its local column (implicit, given by two generation parameters, or
// explicit) and the value sequence of an explicit column, read in ranges.
#include <cstdint>
#include <memory>

#include "driver/application_entity.h"
#include "driver/attribute_names.h"
#include "driver/meas_file_driver.h"
#include "driver/references.h"
#include "platform/ascii.h"
#include "plugin/status.h"
#include "plugin/value_record.h"

namespace driver {

namespace {

bool IsImplicit(EboFile::TOMeasMatrix &reader, int32_t p) {
    return platform::EqualsNoCase(reader.GetChannelType(p), "IMPLICIT");
}

}  // namespace

void ToMeasFileDriver::SubmatrixValuesGet(int32_t p, ToValueDa *value, DriverStatus *status) {
    const std::string attribute = platform::ToLowerAscii(plugin::ValueAttribute(value));
    if (!IsOneOf(attribute, kSubmatrixSingle)) {
        plugin::SetCode(status, EBODRIV_UNKNOWN_ATTRIBUTE);
        return;
    }
    if (value->start != 1) return;
    EboFile::TOMeasMatrix &r = *reader_;
    using plugin::FillValue;
    if (attribute == "name") {
        FillValue(value, r.GetChannelName(p));
    } else if (attribute == "id") {
        FillValue(value, IdAttributeValue(KeyOf(p, kSubmatrixEntity)));
    } else if (attribute == "number_of_rows") {
        FillValue(value, static_cast<int32_t>(r.GetValueCount(p)));
    } else if (attribute == "local_columns") {
        DeliverReference(value, ChannelReference(p, kLocalColumnEntity, status));
    } else {  // measurement
        DeliverReference(value, MeasurementReference(status));
    }
}

void ToMeasFileDriver::LocalColumnValuesGet(int32_t p, ToValueDa *value, DriverStatus *status) {
    const std::string attribute = platform::ToLowerAscii(plugin::ValueAttribute(value));
    EboFile::TOMeasMatrix &r = *reader_;
    using plugin::FillValue;

    if (attribute == "generation_parameters") {
        GenerationParametersGet(p, value);
        return;
    }
    if (!IsOneOf(attribute, kLocalColumnSingle) && attribute != "values") {
        plugin::SetCode(status, EBODRIV_UNKNOWN_ATTRIBUTE);
        return;
    }
    if (value->start != 1) return;
    if (attribute == "name") {
        FillValue(value, r.GetChannelName(p));
    } else if (attribute == "id") {
        FillValue(value, IdAttributeValue(KeyOf(p, kLocalColumnEntity)));
    } else if (attribute == "independent") {
        FillValue(value, int16_t{0});
    } else if (attribute == "minimum") {
        FillValue(value, ChannelExtent(p).minimum);
    } else if (attribute == "maximum") {
        FillValue(value, ChannelExtent(p).maximum);
    } else if (attribute == "sequence_representation") {
        FillValue(value, std::string(IsImplicit(r, p) ? "implicit_linear" : "explicit"));
    } else if (attribute == "values") {
        // Only an explicit column has a value sequence.
        if (!IsImplicit(r, p))
            DeliverReference(value, ChannelReference(p, kDoubleSequenceEntity, status));
    } else if (attribute == "submatrix") {
        DeliverReference(value, ChannelReference(p, kSubmatrixEntity, status));
    } else {  // measurement_quantity
        DeliverReference(value, ChannelReference(p, kChannelEntity, status));
    }
}

void ToMeasFileDriver::GenerationParametersGet(int32_t p, ToValueDa *value) {
    EboFile::TOMeasMatrix &r = *reader_;
    // An explicit column has none.
    if (!IsImplicit(r, p)) return;
    const int64_t start = value->start;
    if (start < 1 || start > 2) return;
    int64_t count = value->requested;
    if (start + count - 1 > 2) count = 3 - start;
    // Value i of an implicit channel is start + i * increment.
    double parameters[2];
    parameters[0] = r.GetValue(p, 0);
    parameters[1] = r.GetValue(p, 1) - parameters[0];
    plugin::FillValue(value, parameters + (start - 1), static_cast<int32_t>(count));
}

void ToMeasFileDriver::DoubleSequenceValuesGet(int32_t p, ToValueDa *value, DriverStatus *status) {
    if (!platform::EqualsNoCase(plugin::ValueAttribute(value), "values")) return;
    // Computed in 64 bits, so that no start and requested count can overflow
    // the range end; a start before the first value has nothing to deliver.
    const int64_t start = value->start;
    if (start < 1) return;
    const int64_t total = reader_->GetValueCount(p);
    int64_t count = value->requested;
    if (total - start + 1 < count) count = total - start + 1;
    if (count <= 0) return;

    // Only the requested range is read: a host that reads a long channel in
    // portions reads its data file about once.
    // (Not value-initialised: the read writes every element.)
    auto values = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(count));
    if (!ReadChannelRange(p, start - 1, count, values.get())) {
        plugin::SetCode(status, EBODRIV_NO_VALUE);
        return;
    }
    ReplaceNoValues(values.get(), count, p);
    plugin::FillValue(value, values.get(), static_cast<int32_t>(count));
}

}  // namespace driver
