// NameMapEnvironment: a driver's name-mapping tables (one row per mapped
// entity, and per entity a table of its mapped attributes) and the three meta
// entities through which the host reads them: one "environment" instance, one
// "name_map" instance per entity row and one "attribute_map" instance per
// attribute row, each keyed by its row number.
//
// The driver's instance and value operations offer every request here first;
// an offer answers true when the environment served the request completely and
// false when it declined, so that the application entities answer it.
#pragma once

#include "model/name_map_table.h"
#include "plugin/ebodriv.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace model {

class NameMapEnvironment {
public:
    // Until the first mapping is added the environment declines everything.
    bool Enabled() const { return enabled_; }

    // Adds an entity row of texts made before (NameMapTable::MakeTexts);
    // answers its row number.
    uint32_t AddEntityRow(NameMapTable::Texts texts);
    // Makes room for rows entity rows in all.
    void ReserveEntityRows(size_t rows) { entities_.Reserve(rows); }
    // The attribute table of an entity row, made empty on first use.
    NameMapTable &AttributeTableFor(uint32_t entityRow);

    const NameMapTable &EntityTable() const { return entities_; }
    // The attribute table stored under an entity row; null when none is.
    const NameMapTable *AttributeTable(uint32_t entityRow) const;
    // Sum of the row counts of all attribute tables.
    size_t AttributeRowTotal() const;
    // Every attribute row number: table after table in ascending order of
    // entity row, each table's rows in ascending order.
    std::vector<uint32_t> AttributeRowNumbers() const;
    // The first attribute table (ascending entity row) holding the row.
    const NameMapTable *TableContaining(uint32_t row) const;

    // Makes room for the entity rows of other, so that Absorb(other)
    // allocates nothing.
    void ReserveFor(const NameMapEnvironment &other) {
        entities_.Reserve(entities_.RowCount() + other.entities_.RowCount());
    }
    // Moves every row of other, entity rows and attribute tables, into this
    // environment, so that mappings made apart join all at once; other is
    // left empty. Enabled when either was. Allocates nothing after
    // ReserveFor(other).
    void Absorb(NameMapEnvironment &other);

    // Empties all tables; the environment stays as enabled as it was.
    void Clear();

    // The offers, from InstancesCount, InstancesGet, IsInstanceIdValid,
    // ValuesCount and ValuesGet.
    bool OfferInstancesCount(const std::string &entity, int32_t *count, DriverStatus *status);
    bool OfferInstancesGet(const std::string &entity, int32_t skip, int32_t max,
                           int32_t *skipped, uintptr_t *ids, int32_t *n, DriverStatus *status);
    // True when enabled and the id belongs to one of the meta entities.
    bool IsMetaInstance(const ToInstExIdDa *id) const;
    bool OfferValuesCount(const ToInstExIdDa *id, const std::string &attribute, int32_t *count,
                          DriverStatus *status);
    bool OfferValuesGet(const ToInstExIdDa *id, ToValueDa *value, DriverStatus *status);

private:
    bool enabled_ = false;
    NameMapTable entities_{1};
    std::map<uint32_t, NameMapTable> attributes_;
};

// Adds the fixed mappings of the application model: EBOMatrix, EBOChannel and
// DataSetComment with their mapped attributes, 43 rows under new numbers. The
// rows' texts are made once per process and shared; the numbers are new for
// every call.
void FillNameMappings(NameMapEnvironment &environment);

}  // namespace model
