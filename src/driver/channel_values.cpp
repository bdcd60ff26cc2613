// The attribute values of a channel (EBOChannel): its header properties from
// the reader, its data type as a DT_* name, its extent, and the numbered
// channel attribute values cleaned of the channel's no-value markers.
#include <cstdint>

#include "driver/attribute_table.h"
#include "platform/ascii.h"
#include "plugin/status.h"
#include "plugin/value_record.h"

namespace driver {

namespace {

using Source = const ValueSource &;

// A symbol character of a channel stored as text: its first byte, or status
// 71 and nothing when the header gives none.
void FillSymbol(ToValueDa *value, const std::string &symbol, DriverStatus *status) {
    if (symbol.empty()) {
        plugin::SetCode(status, EBODRIV_NO_VALUE);
        return;
    }
    plugin::FillValue(value, static_cast<uint8_t>(symbol[0]));
}

template <std::string (EboFile::TOMeasMatrix::*SymbolOf)(int)>
void SymbolGet(Source s, int32_t p, ToValueDa *value, DriverStatus *status) {
    FillSymbol(value, (s.reader.*SymbolOf)(p), status);
}

// Channel attribute integer, text and value Number (counted from 1).
template <int Number>
int32_t AttrInt(Source s, int32_t p) {
    return static_cast<int32_t>(s.reader.GetFileChnAttrInt(p, Number - 1));
}
template <int Number>
std::string AttrTxt(Source s, int32_t p) {
    return s.reader.GetFileChnAttrTxt(p, Number - 1);
}
template <int Number>
double AttrVal(Source s, int32_t p) {
    double v = s.reader.GetRegVar(p, Number - 1);
    ReplaceChannelNoValues(s, p, &v, 1);
    return v;
}

// The DT_* type of a channel's values, by the name of their stored number
// format: the type a host would use to hold them without loss. Compared
// without regard to letter case; "DT_UNKNOWN" for a name outside the number
// formats ("MSREAL32" among them).
std::string ChannelDataTypeName(const std::string &formatName) {
    struct Entry {
        const char *format;
        int32_t type;
    };
    // Text values ("ASCII") are single bytes; the 12-bit two's-complement
    // format fits a short like the 16-bit ones.
    static constexpr Entry kTypes[] = {
        {"REAL48", EBODRIV_DT_DOUBLE}, {"INT16", EBODRIV_DT_SHORT},   {"INT32", EBODRIV_DT_LONG},
        {"WORD8", EBODRIV_DT_BYTE},    {"WORD16", EBODRIV_DT_SHORT},  {"WORD32", EBODRIV_DT_LONG},
        {"REAL32", EBODRIV_DT_FLOAT},  {"REAL64", EBODRIV_DT_DOUBLE}, {"ASCII", EBODRIV_DT_BYTE},
        {"TWOC12", EBODRIV_DT_SHORT},  {"TWOC16", EBODRIV_DT_SHORT},
    };
    int32_t type = EBODRIV_DT_UNKNOWN;
    for (const Entry &e : kTypes)
        if (platform::EqualsNoCase(formatName, e.format)) type = e.type;
    return plugin::DataTypeName(type);
}

// A channel without a stored number format holds doubles.
std::string DataTypeOf(Source s, int32_t p) {
    const std::string format = s.reader.GetChannelDataType(p);
    return format.empty() ? std::string("DT_DOUBLE") : ChannelDataTypeName(format);
}

constexpr ValueShape kSingle = ValueShape::Single;
// The storage properties answer for any start.
constexpr ValueShape kAnyStart = ValueShape::SingleAnyStart;

using R = EboFile::TOMeasMatrix;

// clang-format off
constexpr AttributeRow kRows[] = {
    {"name", kSingle, Fill<+[](Source s, int32_t p) { return s.reader.GetChannelName(p); }>},
    {"id", kSingle, Fill<+[](Source s, int32_t p) {
         return IdAttributeValue(s.index.KeyOf(p, kChannelEntity)); }>},
    {"description", kSingle, Fill<+[](Source s, int32_t p) { return s.reader.GetChannelComment(p); }>},
    {"unit_string", kSingle, Fill<+[](Source s, int32_t p) { return s.reader.GetUnitName(p); }>},
    {"filename", kSingle, Fill<+[](Source s, int32_t p) { return s.reader.GetChannelDatFile(p); }>},
    {"storage_mode", kAnyStart, Fill<+[](Source s, int32_t p) {
         return s.reader.GetFileChnStorageMode(p); }>},
    {"bitmask", kSingle, Fill<+[](Source s, int32_t p) {
         return static_cast<int32_t>(s.reader.GetFileChnBitmask(p)); }>},
    {"no_of_values", kSingle, Fill<+[](Source s, int32_t p) {
         return static_cast<int32_t>(s.reader.GetValueCount(p)); }>},
    {"pointer_1st_val", kAnyStart, Fill<+[](Source s, int32_t p) {
         return static_cast<int32_t>(s.reader.GetFileChnPointer1stValue(p)); }>},
    {"offset_for_block", kAnyStart, Fill<+[](Source s, int32_t p) {
         return static_cast<int32_t>(s.reader.GetFileChnOffsetForBlock(p)); }>},
    {"local_ascii_pointer", kAnyStart, Fill<+[](Source s, int32_t p) {
         return static_cast<int32_t>(s.reader.GetFileChnLocalAsciiPointer(p)); }>},
    {"channelnumber", kSingle, Fill<+[](Source, int32_t p) {
         return static_cast<int32_t>(static_cast<int64_t>(p) + 1); }>},
    {"separator_char", kSingle, SymbolGet<&R::GetFileChnSeperatorSymbol>},
    {"decimal_char", kSingle, SymbolGet<&R::GetFileChnDecimalSymbol>},
    {"exponent_char", kSingle, SymbolGet<&R::GetFileChnExponentSymbol>},
    {"novalues", kAnyStart, Fill<+[](Source s, int32_t p) {
         return s.reader.GetFileChnKeywordForNoValues(p); }>},
    {"monotone", kSingle, Fill<+[](Source s, int32_t p) { return s.reader.GetFileChnMomoKey(p); }>},
    {"novalue", kSingle, Fill<+[](Source s, int32_t p) { return s.reader.GetChannelNoValue(p); }>},
    {"display", kSingle, Fill<+[](Source s, int32_t p) {
         return std::string(s.reader.GetChannelDisplayType(p) != 0 ? "time" : "numeric"); }>},
    {"minimum", kSingle, Fill<+[](Source s, int32_t p) { return ExtentOf(s, p).minimum; }>},
    {"maximum", kSingle, Fill<+[](Source s, int32_t p) { return ExtentOf(s, p).maximum; }>},
    {"rank", kSingle, Fill<+[](Source, int32_t) { return int32_t{0}; }>},
    {"datatype", kSingle, Fill<DataTypeOf>},
    {"local_columns", kSingle, ChannelReferenceGet<kLocalColumnEntity>},
    {"measurement", kSingle, MeasurementReferenceGet},
    {"chndatatype", kSingle, Fill<+[](Source s, int32_t p) { return s.reader.GetChannelDataType(p); }>},
    {"ChnAttrInt1", kSingle, Fill<AttrInt<1>>},
    {"ChnAttrInt2", kSingle, Fill<AttrInt<2>>},
    {"ChnAttrInt3", kSingle, Fill<AttrInt<3>>},
    {"ChnAttrInt4", kSingle, Fill<AttrInt<4>>},
    {"ChnAttrInt5", kSingle, Fill<AttrInt<5>>},
    {"ChnAttrTxt1", kSingle, Fill<AttrTxt<1>>},
    {"ChnAttrTxt2", kSingle, Fill<AttrTxt<2>>},
    {"ChnAttrVal1", kSingle, Fill<AttrVal<1>>},
    {"ChnAttrVal2", kSingle, Fill<AttrVal<2>>},
    {"ChnAttrVal3", kSingle, Fill<AttrVal<3>>},
    {"ChnAttrVal4", kSingle, Fill<AttrVal<4>>},
    {"ChnAttrVal5", kSingle, Fill<AttrVal<5>>},
    {"ChnAttrVal6", kSingle, Fill<AttrVal<6>>},
};
// clang-format on

}  // namespace

// Any other name leaves the record as the host passed it.
const EntityAttributes &ChannelAttributes() {
    static constexpr EntityAttributes kAttributes{kRows, false};
    return kAttributes;
}

}  // namespace driver
