// Attribute values and value counting. Every request goes to the
// name-mapping environment first; what it declines is answered for the
// application entities from their attribute tables, one call reading one
// attribute of one instance, chosen by the id's entity name (without regard
// to letter case) and addressed by the position recorded for the id's key.
// The counts agree with what the values deliver for start 1 and an
// unlimited requested count.
#include "driver/attribute_table.h"
#include "driver/meas_file_driver.h"
#include "platform/ascii.h"
#include "plugin/status.h"
#include "plugin/value_record.h"

namespace driver {

const EntityAttributes &AttributesOf(ApplicationEntity entity) {
    static constexpr EntityAttributes kNone{{}, false};
    switch (entity) {
        case ApplicationEntity::Measurement:
            return MeasurementAttributes();
        case ApplicationEntity::Channel:
            return ChannelAttributes();
        case ApplicationEntity::Submatrix:
            return SubmatrixAttributes();
        case ApplicationEntity::LocalColumn:
            return LocalColumnAttributes();
        case ApplicationEntity::DoubleSequence:
            return DoubleSequenceAttributes();
        case ApplicationEntity::Comment:
            return CommentAttributes();
        case ApplicationEntity::None:
            break;
    }
    return kNone;
}

const AttributeRow *FindAttribute(const EntityAttributes &attributes, std::string_view name) {
    for (const AttributeRow &row : attributes.rows)
        if (platform::EqualsNoCase(row.name, name)) return &row;
    return nullptr;
}

std::vector<const char *> AttributeNamesOf(std::string_view entity) {
    std::vector<const char *> names;
    for (const AttributeRow &row : AttributesOf(ApplicationEntityOf(entity)).rows)
        names.push_back(row.name.data());
    return names;
}

void ToMeasFileDriver::ValuesGet(ToInstExIdDa *id, ToValueDa *value, DriverStatus *status) {
    if (nameMappings_.OfferValuesGet(id, value, status)) return;
    plugin::SetCode(status, EBODRIV_OK);
    // A missing record has nowhere to take a value; without a reader there
    // is nothing to answer from.
    if (value == nullptr || !reader_) return;
    const ApplicationEntity entity = ApplicationEntityOf(EntityNameOf(id));
    if (entity == ApplicationEntity::None) return;
    const EntityAttributes &attributes = AttributesOf(entity);
    const AttributeRow *row = FindAttribute(attributes, plugin::ValueAttribute(value));
    if (row == nullptr) {
        if (attributes.refusesUnknown) plugin::SetCode(status, EBODRIV_UNKNOWN_ATTRIBUTE);
        return;
    }
    if (row->shape == ValueShape::Single && value->start != 1) return;
    row->get(Source(), index_.PositionOf(id), value, status);
}

void ToMeasFileDriver::ValuesCount(ToInstExIdDa *id, std::string &attribute, int32_t *count,
                                   DriverStatus *status) {
    if (nameMappings_.OfferValuesCount(id, attribute, count, status)) return;
    if (count != nullptr) *count = 0;
    plugin::SetCode(status, EBODRIV_OK);
    if (count == nullptr || !reader_) return;
    const AttributeRow *row =
        FindAttribute(AttributesOf(ApplicationEntityOf(EntityNameOf(id))), attribute);
    if (row == nullptr) return;
    *count = row->count != nullptr ? row->count(Source(), index_.PositionOf(id)) : 1;
}

}  // namespace driver
