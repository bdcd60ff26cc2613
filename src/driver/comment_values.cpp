// The attribute values of a data-set comment (DataSetComment), answered from
// the comment table built at the last header load.
#include <cstdint>

#include "driver/application_entity.h"
#include "driver/attribute_names.h"
#include "driver/meas_file_driver.h"
#include "driver/references.h"
#include "platform/ascii.h"
#include "plugin/status.h"
#include "plugin/value_record.h"

namespace driver {

void ToMeasFileDriver::CommentValuesGet(int32_t p, ToValueDa *value, DriverStatus *status) {
    const std::string attribute = platform::ToLowerAscii(plugin::ValueAttribute(value));
    using plugin::FillValue;

    // The key answers for any start.
    if (attribute == "id") {
        FillValue(value, IdAttributeValue(KeyOf(p, kCommentEntity)));
        return;
    }
    if (!IsOneOf(attribute, kCommentSingle)) {
        plugin::SetCode(status, EBODRIV_UNKNOWN_ATTRIBUTE);
        return;
    }
    if (value->start != 1) return;
    if (attribute == "name" || attribute == "description") {
        // A position without an entry (neither name nor text, or beyond the
        // table) has an empty name and an empty text.
        auto entry = comments_.find(p);
        std::string text;
        if (entry != comments_.end())
            text = attribute == "name" ? entry->second.first : entry->second.second;
        FillValue(value, text);
    } else if (attribute == "commentindex") {
        FillValue(value, static_cast<int32_t>(static_cast<int64_t>(p) + 1));
    } else {  // ebomatrix
        DeliverReference(value, MeasurementReference(status));
    }
}

}  // namespace driver
