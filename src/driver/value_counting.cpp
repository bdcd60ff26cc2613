// How many values an attribute of an application instance has, so that a
// host can size its value records and read long attributes in ranges. The
// answers agree with what the attribute values deliver for start 1 and an
// unlimited requested count.
#include <algorithm>
#include <iterator>
#include <string_view>

#include "driver/application_entity.h"
#include "driver/meas_file_driver.h"
#include "platform/ascii.h"
#include "plugin/status.h"

namespace driver {

namespace {

// The single-valued attributes of each entity (lower case).
// clang-format off
constexpr std::string_view kMeasurementSingle[] = {
    "id", "name", "description", "filename", "origin_keyword", "revision_number", "time_format",
    "novalue", "byte_order", "font_name", "font_size", "prop_font_name", "prop_font_size",
    "addtxt1", "addtxt2", "addtxt3", "addtxt4", "title", "author", "date", "time"};
constexpr std::string_view kChannelSingle[] = {
    "name", "id", "description", "unit_string", "filename", "no_of_values", "monotone",
    "novalue", "novalues", "minimum", "maximum", "rank", "datatype", "display", "local_columns",
    "measurement", "channelnumber", "chndatatype",
    "chnattrint1", "chnattrint2", "chnattrint3", "chnattrint4", "chnattrint5",
    "chnattrtxt1", "chnattrtxt2",
    "chnattrval1", "chnattrval2", "chnattrval3", "chnattrval4", "chnattrval5", "chnattrval6",
    "separator_char", "bitmask", "storage_mode", "decimal_char", "exponent_char",
    "pointer_1st_val", "offset_for_block", "local_ascii_pointer"};
constexpr std::string_view kSubmatrixSingle[] = {
    "name", "id", "number_of_rows", "measurement", "local_columns"};
constexpr std::string_view kLocalColumnSingle[] = {
    "name", "id", "independent", "minimum", "maximum", "sequence_representation", "submatrix",
    "measurement_quantity"};
constexpr std::string_view kCommentSingle[] = {
    "name", "description", "commentindex", "id", "ebomatrix"};
// clang-format on

template <size_t N>
bool IsOneOf(std::string_view name, const std::string_view (&names)[N]) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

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
