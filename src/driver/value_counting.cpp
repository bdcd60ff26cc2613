// How many values an attribute of an application instance has, so that a
// host can size its value records and read long attributes in ranges. The
// answers agree with what the attribute values deliver for start 1 and an
// unlimited requested count.
#include "driver/application_entity.h"
#include "driver/attribute_names.h"
#include "driver/meas_file_driver.h"
#include "platform/ascii.h"
#include "plugin/status.h"

namespace driver {

void ToMeasFileDriver::ApplicationValuesCount(ToInstExIdDa *id, const std::string &attribute,
                                              int32_t *count, DriverStatus *status) {
    if (count != nullptr) *count = 0;
    plugin::SetCode(status, EBODRIV_OK);
    if (count == nullptr || !reader_) return;
    const std::string a = platform::ToLowerAscii(attribute);
    EboFile::TOMeasMatrix &r = *reader_;
    switch (ApplicationEntityOf(EntityNameOf(id))) {
        case ApplicationEntity::Measurement:
            if (IsOneOf(a, kMeasurementSingle))
                *count = 1;
            else if (a == "measurement_quantities" || a == "submatrices")
                *count = r.GetChannelCount();
            else if (a == "dataset_comments")
                *count = static_cast<int32_t>(comments_.size());
            break;
        case ApplicationEntity::Channel:
            if (IsOneOf(a, kChannelSingle)) *count = 1;
            break;
        case ApplicationEntity::Submatrix:
            if (IsOneOf(a, kSubmatrixSingle)) *count = 1;
            break;
        case ApplicationEntity::LocalColumn: {
            const bool implicit =
                platform::EqualsNoCase(r.GetChannelType(IndexOfId(id)), "IMPLICIT");
            if (IsOneOf(a, kLocalColumnSingle))
                *count = 1;
            else if (a == "generation_parameters")
                *count = implicit ? 2 : 0;
            else if (a == "values")
                *count = implicit ? 0 : 1;
            break;
        }
        case ApplicationEntity::Comment:
            if (IsOneOf(a, kCommentSingle)) *count = 1;
            break;
        case ApplicationEntity::DoubleSequence:
            if (a == "values") *count = r.GetValueCount(IndexOfId(id));
            break;
        case ApplicationEntity::None:
            break;
    }
}

}  // namespace driver
