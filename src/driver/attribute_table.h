// One table per application entity of the attributes it answers: the name,
// how many values it has and how a request reaches them, and the functions
// that deliver and count them. Attribute values and value counting are both
// answered from these tables, and the tests and fuzzers take the names from
// them, so an attribute added here is served and exercised everywhere.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "driver/application_entity.h"
#include "driver/value_source.h"
#include "plugin/ebodriv.h"
#include "plugin/value_record.h"

namespace driver {

enum class ValueShape {
    Single,          // one value, delivered for start 1 only
    SingleAnyStart,  // one value, delivered whatever the start
    Ranged,          // a list: the function reads the record's start and requested count
};

// p is the position of the instance the request's id stands for.
using ValueFunction = void (*)(const ValueSource &source, int32_t p, ToValueDa *value,
                               DriverStatus *status);
using CountFunction = int32_t (*)(const ValueSource &source, int32_t p);

struct AttributeRow {
    std::string_view name;  // as the model spells it; requests match it without regard to case
    ValueShape shape;
    ValueFunction get;
    CountFunction count = nullptr;  // the number of values; null: one value
};

struct EntityAttributes {
    std::span<const AttributeRow> rows;
    // A name outside the table is refused with code 22; otherwise the record
    // stays as the host passed it and the status says success.
    bool refusesUnknown;
};

// The tables, one per entity (in the entity's value file).
const EntityAttributes &MeasurementAttributes();
const EntityAttributes &ChannelAttributes();
const EntityAttributes &SubmatrixAttributes();
const EntityAttributes &LocalColumnAttributes();
const EntityAttributes &DoubleSequenceAttributes();
const EntityAttributes &CommentAttributes();

// The table of entity; an empty one for None.
const EntityAttributes &AttributesOf(ApplicationEntity entity);

// The row of name in attributes, compared without regard to letter case;
// null when there is none.
const AttributeRow *FindAttribute(const EntityAttributes &attributes, std::string_view name);

// The attribute names of the entity named entity (compared without regard to
// letter case), as its table spells them; none for a name of no application
// entity. The names are NUL-terminated texts that live as long as the
// program.
std::vector<const char *> AttributeNamesOf(std::string_view entity);

}  // namespace driver

namespace driver {

// A row's function from one that computes the single value of instance p:
// Fill<+[](const ValueSource &s, int32_t p) { return ...; }>.
template <auto ValueOf>
void Fill(const ValueSource &source, int32_t p, ToValueDa *value, DriverStatus *) {
    plugin::FillValue(value, ValueOf(source, p));
}

// The reference to position p of Entity, and to the measurement.
template <const char *Entity>
void ChannelReferenceGet(const ValueSource &source, int32_t p, ToValueDa *value,
                         DriverStatus *status) {
    DeliverReference(value, ChannelReference(source, p, Entity, status));
}
void MeasurementReferenceGet(const ValueSource &source, int32_t p, ToValueDa *value,
                             DriverStatus *status);

}  // namespace driver
