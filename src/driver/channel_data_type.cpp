#include "driver/channel_data_type.h"

#include "platform/ascii.h"
#include "plugin/value_record.h"

namespace driver {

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

}  // namespace driver
