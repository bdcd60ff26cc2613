// The attribute values of a channel (EBOChannel): its header properties from
// the reader, its data type as a DT_* name, its extent, and the numbered
// channel attribute values cleaned of the channel's no-value markers.
#include <cstdint>
#include <string_view>

#include "driver/application_entity.h"
#include "driver/channel_data_type.h"
#include "driver/meas_file_driver.h"
#include "driver/references.h"
#include "platform/ascii.h"
#include "plugin/status.h"
#include "plugin/value_record.h"

namespace driver {

namespace {

// The digit after prefix in attribute ("chnattrint3" -> 3), when it lies in
// 1 ... last and ends the name; 0 otherwise.
int NumberedAttribute(std::string_view attribute, std::string_view prefix, int last) {
    if (attribute.size() != prefix.size() + 1 || attribute.substr(0, prefix.size()) != prefix)
        return 0;
    const int n = attribute.back() - '0';
    return n >= 1 && n <= last ? n : 0;
}

// A symbol character of a channel stored as text: its first byte, or status
// 71 and nothing when the header gives none.
void FillSymbol(ToValueDa *value, const std::string &symbol, DriverStatus *status) {
    if (symbol.empty()) {
        plugin::SetCode(status, EBODRIV_NO_VALUE);
        return;
    }
    plugin::FillValue(value, static_cast<uint8_t>(symbol[0]));
}

}  // namespace

void ToMeasFileDriver::ChannelValuesGet(int32_t p, ToValueDa *value, DriverStatus *status) {
    const std::string attribute = platform::ToLowerAscii(plugin::ValueAttribute(value));
    EboFile::TOMeasMatrix &r = *reader_;
    using plugin::FillValue;

    // The storage properties answer for any start.
    if (attribute == "storage_mode") {
        FillValue(value, r.GetFileChnStorageMode(p));
        return;
    }
    if (attribute == "pointer_1st_val") {
        FillValue(value, static_cast<int32_t>(r.GetFileChnPointer1stValue(p)));
        return;
    }
    if (attribute == "offset_for_block") {
        FillValue(value, static_cast<int32_t>(r.GetFileChnOffsetForBlock(p)));
        return;
    }
    if (attribute == "local_ascii_pointer") {
        FillValue(value, static_cast<int32_t>(r.GetFileChnLocalAsciiPointer(p)));
        return;
    }
    if (attribute == "novalues") {
        FillValue(value, r.GetFileChnKeywordForNoValues(p));
        return;
    }

    // Every other attribute has exactly one value, delivered only for start 1.
    if (value->start != 1) return;
    if (attribute == "name") {
        FillValue(value, r.GetChannelName(p));
    } else if (attribute == "id") {
        FillValue(value, IdAttributeValue(KeyOf(p, kChannelEntity)));
    } else if (attribute == "description") {
        FillValue(value, r.GetChannelComment(p));
    } else if (attribute == "unit_string") {
        FillValue(value, r.GetUnitName(p));
    } else if (attribute == "filename") {
        FillValue(value, r.GetChannelDatFile(p));
    } else if (attribute == "bitmask") {
        FillValue(value, static_cast<int32_t>(r.GetFileChnBitmask(p)));
    } else if (attribute == "no_of_values") {
        FillValue(value, static_cast<int32_t>(r.GetValueCount(p)));
    } else if (attribute == "separator_char") {
        FillSymbol(value, r.GetFileChnSeperatorSymbol(p), status);
    } else if (attribute == "decimal_char") {
        FillSymbol(value, r.GetFileChnDecimalSymbol(p), status);
    } else if (attribute == "exponent_char") {
        FillSymbol(value, r.GetFileChnExponentSymbol(p), status);
    } else if (attribute == "monotone") {
        FillValue(value, r.GetFileChnMomoKey(p));
    } else if (attribute == "novalue") {
        FillValue(value, r.GetChannelNoValue(p));
    } else if (attribute == "display") {
        FillValue(value, std::string(r.GetChannelDisplayType(p) != 0 ? "time" : "numeric"));
    } else if (attribute == "minimum") {
        FillValue(value, ChannelExtent(p).minimum);
    } else if (attribute == "maximum") {
        FillValue(value, ChannelExtent(p).maximum);
    } else if (attribute == "rank") {
        FillValue(value, int32_t{0});
    } else if (attribute == "datatype") {
        const std::string format = r.GetChannelDataType(p);
        FillValue(value, format.empty() ? std::string("DT_DOUBLE") : ChannelDataTypeName(format));
    } else if (attribute == "local_columns") {
        DeliverReference(value, ChannelReference(p, kLocalColumnEntity, status));
    } else if (attribute == "measurement") {
        DeliverReference(value, MeasurementReference(status));
    } else if (attribute == "channelnumber") {
        FillValue(value, static_cast<int32_t>(static_cast<int64_t>(p) + 1));
    } else if (attribute == "chndatatype") {
        FillValue(value, r.GetChannelDataType(p));
    } else if (int n = NumberedAttribute(attribute, "chnattrint", 5)) {
        FillValue(value, static_cast<int32_t>(r.GetFileChnAttrInt(p, n - 1)));
    } else if (int n = NumberedAttribute(attribute, "chnattrtxt", 2)) {
        FillValue(value, r.GetFileChnAttrTxt(p, n - 1));
    } else if (int n = NumberedAttribute(attribute, "chnattrval", 6)) {
        double v = r.GetRegVar(p, n - 1);
        ReplaceNoValues(&v, 1, p);
        FillValue(value, v);
    }
    // Any other name: the record stays as the host passed it.
}

}  // namespace driver
