// The number formats a header's data files store channel values in, and the
// data type table that maps the header's type name (key 214) to a format
// code and the width of one stored value. The code is what ChannelHeader
// keeps in dataTypeCode; a code outside the table decodes to 0.0.
#pragma once

#include <cstdint>
#include <string_view>

namespace EboFile {

enum class NumberFormat : int32_t {
    Int16 = 0,    // signed 16-bit, masked with the low 16 bits of the bit mask
    Int32 = 1,    // signed 32-bit, masked
    Word8 = 2,    // unsigned 8-bit, masked with the low 8 bits
    Word16 = 3,   // unsigned 16-bit, masked with the low 16 bits
    Word32 = 4,   // unsigned 32-bit, masked
    Real48 = 5,   // 6-byte real (exponent byte with bias 129), no mask
    Real32 = 6,   // IEEE single, no mask
    Real64 = 7,   // IEEE double, no mask
    Ascii = 8,    // values stored as text: never read, such channels are not kept
    TwoC12 = 9,   // 12-bit two's complement turned into offset binary, masked
    TwoC16 = 10,  // offset binary turned into 16-bit two's complement, masked
};

// A channel section without a known key 214 keeps this code with width 0, so
// its values cannot be loaded.
inline constexpr int32_t kDefaultDataTypeCode = static_cast<int32_t>(NumberFormat::Real48);

struct DataTypeEntry {
    std::string_view name;  // upper case, as compared with the header's text
    NumberFormat format;
    int32_t width;  // bytes per stored value
};

inline constexpr DataTypeEntry kDataTypes[] = {
    {"INT16", NumberFormat::Int16, 2},   {"INT32", NumberFormat::Int32, 4},
    {"WORD8", NumberFormat::Word8, 1},   {"WORD16", NumberFormat::Word16, 2},
    {"WORD32", NumberFormat::Word32, 4}, {"REAL48", NumberFormat::Real48, 6},
    {"REAL32", NumberFormat::Real32, 4}, {"REAL64", NumberFormat::Real64, 8},
    {"ASCII", NumberFormat::Ascii, 0},   {"TWOC12", NumberFormat::TwoC12, 2},
    {"TWOC16", NumberFormat::TwoC16, 2},
};

// Bytes one stored value of format takes, by the table; 0 for ASCII and for
// codes outside it.
constexpr int32_t FormatWidth(NumberFormat format) {
    for (const DataTypeEntry &entry : kDataTypes)
        if (entry.format == format) return entry.width;
    return 0;
}

// The entry whose name equals upperName exactly; null for a name outside the
// table.
inline const DataTypeEntry *FindDataType(std::string_view upperName) {
    for (const DataTypeEntry &entry : kDataTypes)
        if (entry.name == upperName) return &entry;
    return nullptr;
}

}  // namespace EboFile
