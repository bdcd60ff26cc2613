// The single-valued attributes of the application entities, in lower case:
// an instance has one value of each, which value counting reports, and the
// entities that refuse unknown names know no others (besides their ranged
// attributes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace driver {

// clang-format off
inline constexpr std::string_view kMeasurementSingle[] = {
    "id", "name", "description", "filename", "origin_keyword", "revision_number", "time_format",
    "novalue", "byte_order", "font_name", "font_size", "prop_font_name", "prop_font_size",
    "addtxt1", "addtxt2", "addtxt3", "addtxt4", "title", "author", "date", "time"};
inline constexpr std::string_view kChannelSingle[] = {
    "name", "id", "description", "unit_string", "filename", "no_of_values", "monotone",
    "novalue", "novalues", "minimum", "maximum", "rank", "datatype", "display", "local_columns",
    "measurement", "channelnumber", "chndatatype",
    "chnattrint1", "chnattrint2", "chnattrint3", "chnattrint4", "chnattrint5",
    "chnattrtxt1", "chnattrtxt2",
    "chnattrval1", "chnattrval2", "chnattrval3", "chnattrval4", "chnattrval5", "chnattrval6",
    "separator_char", "bitmask", "storage_mode", "decimal_char", "exponent_char",
    "pointer_1st_val", "offset_for_block", "local_ascii_pointer"};
inline constexpr std::string_view kSubmatrixSingle[] = {
    "name", "id", "number_of_rows", "measurement", "local_columns"};
inline constexpr std::string_view kLocalColumnSingle[] = {
    "name", "id", "independent", "minimum", "maximum", "sequence_representation", "submatrix",
    "measurement_quantity"};
inline constexpr std::string_view kCommentSingle[] = {
    "name", "description", "commentindex", "id", "ebomatrix"};
// clang-format on

// name is one of names (compared exactly).
template <size_t N>
bool IsOneOf(std::string_view name, const std::string_view (&names)[N]) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace driver
