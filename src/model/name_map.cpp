/*
 * Keeps one table of entity rows and, in a map ordered by entity row number, an attribute table
 * for each entity row that asked for one. Adding an entity row or asking for a changeable
 * attribute table enables the environment. Lookups and row lists walk the map in key order.
 */
#include "model/name_map.h"

#include <utility>

namespace model {

uint32_t NameMapEnvironment::AddEntityRow(NameMapTable::Texts texts) {
    enabled_ = true;
    return entities_.AddRow(std::move(texts));
}

NameMapTable &NameMapEnvironment::AttributeTableFor(uint32_t entityRow) {
    enabled_ = true;
    auto it = attributes_.find(entityRow);
    if (it == attributes_.end())
        it = attributes_.emplace(entityRow, NameMapTable(entities_.AliasCount())).first;
    return it->second;
}

const NameMapTable *NameMapEnvironment::AttributeTable(uint32_t entityRow) const {
    auto it = attributes_.find(entityRow);
    return it == attributes_.end() ? nullptr : &it->second;
}

size_t NameMapEnvironment::AttributeRowTotal() const {
    size_t total = 0;
    for (const auto &table : attributes_) total += table.second.RowCount();
    return total;
}

std::vector<uint32_t> NameMapEnvironment::AttributeRowNumbers() const {
    std::vector<uint32_t> numbers;
    numbers.reserve(AttributeRowTotal());
    for (const auto &table : attributes_) {
        std::vector<uint32_t> rows = table.second.RowNumbers();
        numbers.insert(numbers.end(), rows.begin(), rows.end());
    }
    return numbers;
}

const NameMapTable *NameMapEnvironment::TableContaining(uint32_t row) const {
    for (const auto &table : attributes_)
        if (table.second.HasRow(row)) return &table.second;
    return nullptr;
}

void NameMapEnvironment::Absorb(NameMapEnvironment &other) {
    entities_.Absorb(other.entities_);
    // Moves map nodes without allocating. A key found in both maps would stay behind in other, but
    // entity row numbers are unique in the process.
    attributes_.merge(other.attributes_);
    enabled_ = enabled_ || other.enabled_;
}

void NameMapEnvironment::Clear() {
    // The number counter is not reset, so a row number from before finds nothing afterwards.
    entities_ = NameMapTable(1);
    attributes_.clear();
}

}  // namespace model
