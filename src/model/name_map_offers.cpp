// The meta entities of the name-mapping environment as the driver's instance
// and value operations see them. Entity and attribute names are compared
// exactly: the host spells them as the environment defines them.
#include "model/name_map.h"

#include "plugin/host_services.h"
#include "plugin/pending_ids.h"
#include "plugin/status.h"
#include "plugin/value_record.h"

#include <algorithm>

namespace model {

namespace {

// The same spellings serve to recognise an entity in MetaOf and to create ids for the host, so the
// two uses must stay in step.
const char kEnvironment[] = "environment";
const char kNameMap[] = "name_map";
const char kAttributeMap[] = "attribute_map";

enum class Meta { kNone, kEnvironment, kNameMap, kAttributeMap };

Meta MetaOf(const std::string &entity) {
    if (entity == kEnvironment) return Meta::kEnvironment;
    if (entity == kNameMap) return Meta::kNameMap;
    if (entity == kAttributeMap) return Meta::kAttributeMap;
    return Meta::kNone;
}

// A null id, or one without an entity name, counts as no meta entity, so the offers decline it
// before they read its key.
Meta MetaOf(const ToInstExIdDa *id) {
    if (id == nullptr || id->entity == nullptr) return Meta::kNone;
    return MetaOf(std::string(id->entity));
}

// The 1-based positions start ... start + requested - 1 that lie within
// 1 ... size, as a half-open range of 0-based indexes [first, last).
struct Window {
    size_t first = 0;
    size_t last = 0;
};

// With start 2, requested 4 and size 3, low is 2 and high is min(5, 3) = 3, which gives the
// indexes [1, 3). With start 0 and requested 2, only position 1 is real and the window is [0, 1).
Window PositionsWithin(const ToValueDa &record, size_t size) {
    int64_t low = std::max<int64_t>(record.start, 1);
    // Widened to 64 bits before the addition, so a start near the 32-bit limit cannot overflow.
    int64_t high = std::min<int64_t>(int64_t{record.start} + record.requested - 1,
                                     static_cast<int64_t>(size));
    // Nothing requested, or nothing in range: the window is empty and the loops over it do not
    // run.
    if (high < low) return Window{};
    return Window{static_cast<size_t>(low - 1), static_cast<size_t>(high)};
}

// Fills the record with the aliases of a row (texts after the name) at the
// positions the record asks for.
void DeliverAliases(ToValueDa *record, const std::vector<std::string> &texts) {
    // The first text is the name, so three texts mean two aliases. A request for positions 2 to 5
    // then gives the window [1, 2), and the record receives texts[2] alone.
    size_t aliasCount = texts.empty() ? 0 : texts.size() - 1;
    Window w = PositionsWithin(*record, aliasCount);
    plugin::FillValue(record, texts.data() + 1 + w.first, static_cast<int32_t>(w.last - w.first));
}

// A count beyond the 32-bit range is capped at INT32_MAX instead of turning negative.
int32_t CountOf(size_t n) { return static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)); }

}  // namespace

// Counts without creating an id. When it declines, count and status are still as the caller passed
// them, so the application entities can answer into them.
bool NameMapEnvironment::OfferInstancesCount(const std::string &entity, int32_t *count,
                                             DriverStatus *status) {
    if (!enabled_) return false;
    Meta meta = MetaOf(entity);
    if (meta == Meta::kNone) return false;
    // The environment is a single instance, so it counts 1 even while the tables are empty.
    size_t total = meta == Meta::kNameMap        ? entities_.RowCount()
                   : meta == Meta::kAttributeMap ? AttributeRowTotal()
                                                 : 1;
    if (count != nullptr) *count = CountOf(total);
    plugin::SetCode(status, EBODRIV_OK);
    return true;
}

// Hands out one page of ids: skip instances are passed over, then up to max are created. Where ids
// is not null it must have room for max entries.
bool NameMapEnvironment::OfferInstancesGet(const std::string &entity, int32_t skip,
                                           int32_t max, int32_t *skipped, uintptr_t *ids,
                                           int32_t *n, DriverStatus *status) {
    if (!enabled_) return false;
    Meta meta = MetaOf(entity);
    if (meta == Meta::kNone) return false;
    // A negative skip would otherwise index before the first row.
    if (skip < 0) skip = 0;
    int32_t stored = 0;
    int32_t passed = 0;
    if (meta == Meta::kEnvironment) {
        // The one instance, for a request that asks for the first; whatever
        // is asked, n and skipped are written, so that the keys the host
        // passed in are never taken for handles.
        if (skip == 0 && max >= 1 && ids != nullptr) {
            // Row numbers begin at 1, so key 0 stands for no row. If no id comes back, n stays 0.
            ToInstExIdDa *id = plugin::HostCreateId(kEnvironment, 0, kEnvironment, status);
            if (id != nullptr) {
                ids[0] = reinterpret_cast<uintptr_t>(id);
                stored = 1;
            }
        } else {
            // With skip 4 the one instance was passed over, so skipped becomes 1; with skip 0 and
            // max 0 it stays 0.
            passed = std::min(skip, 1);
        }
    } else {
        std::vector<uint32_t> rows =
            meta == Meta::kNameMap ? entities_.RowNumbers() : AttributeRowNumbers();
        int64_t c = static_cast<int64_t>(rows.size());
        if (skip >= c) {
            // No more can be skipped than exist: with 5 rows and skip 7, skipped is 5 and n is 0.
            passed = static_cast<int32_t>(c);
        } else {
            passed = skip;
            // With 5 rows, skip 3 and max 10, end is min(13, 5) = 5: the rows at indexes 3 and 4
            // go to ids[0] and ids[1], skipped is 3 and n is 2. A negative max counts as 0.
            int64_t end = std::min<int64_t>(int64_t{skip} + std::max(max, 0), c);
            if (ids == nullptr) end = skip;  // no room to store an id
            for (int64_t i = skip; i < end; ++i)
                ids[stored++] = reinterpret_cast<uintptr_t>(
                    plugin::HostCreateId(entity, rows[static_cast<size_t>(i)], entity, status));
        }
    }
    if (skipped != nullptr) *skipped = passed;
    if (n != nullptr) *n = stored;
    plugin::SetCode(status, EBODRIV_OK);
    return true;
}

// Judges by the entity name alone; whether the key still belongs to a row is not checked.
bool NameMapEnvironment::IsMetaInstance(const ToInstExIdDa *id) const {
    return enabled_ && MetaOf(id) != Meta::kNone;
}

// For name_map and attribute_map an unknown attribute, or an alias or mapping request for a
// missing row, counts as 0 and is still served, so the application entities are not asked.
bool NameMapEnvironment::OfferValuesCount(const ToInstExIdDa *id, const std::string &attribute,
                                          int32_t *count, DriverStatus *status) {
    if (!enabled_) return false;
    Meta meta = MetaOf(id);
    if (meta == Meta::kNone) return false;
    // The id cannot be null here, because MetaOf answers kNone for a null id.
    uint32_t row = id->key;
    int32_t answer = 0;
    bool answered = true;
    switch (meta) {
    case Meta::kNameMap:
        if (attribute == "attribute_mapping") {
            const NameMapTable *table = AttributeTable(row);
            answer = table != nullptr ? CountOf(table->RowCount()) : 0;
        } else if (attribute == "entity_name") {
            // A row has exactly one name, so the row is not looked up.
            answer = 1;
        } else if (attribute == "alias_names") {
            answer = entities_.AliasCountOf(row);
        }
        break;
    case Meta::kAttributeMap:
        if (attribute == "attribute_name") {
            answer = 1;
        } else if (attribute == "alias_names") {
            // The id carries the attribute row's number but not its entity row, so the attribute
            // tables are searched for the one that holds it.
            const NameMapTable *table = TableContaining(row);
            answer = table != nullptr ? table->AliasCountOf(row) : 0;
        }
        break;
    // Just the environment arrives here, since kNone was turned away above.
    default:
        // The environment has one attribute; any other keeps the host's count.
        answered = attribute == "entity_mapping";
        if (answered) answer = CountOf(entities_.RowCount());
        break;
    }
    if (answered && count != nullptr) *count = answer;
    plugin::SetCode(status, EBODRIV_OK);
    return true;
}

// Fills the record by meta entity and attribute. An unknown attribute or a missing row leaves it
// unfilled, yet the answer is still true with code OK.
bool NameMapEnvironment::OfferValuesGet(const ToInstExIdDa *id, ToValueDa *value,
                                        DriverStatus *status) {
    if (!enabled_) return false;
    Meta meta = MetaOf(id);
    if (meta == Meta::kNone) return false;
    // A null record, or one the host locked, receives nothing; no ids are
    // made for it.
    if (value != nullptr && !plugin::IsLocked(value)) {
        uint32_t row = id->key;
        std::string attribute = plugin::ValueAttribute(value);
        if (meta == Meta::kNameMap && attribute == "attribute_mapping") {
            if (const NameMapTable *table = AttributeTable(row)) {
                // The numbers ascend, so a position means the same row for as long as the table is
                // unchanged. For rows 11, 12 and 15, positions 2 to 3 give handles keyed 12 and
                // 15.
                std::vector<uint32_t> rows = table->RowNumbers();
                Window w = PositionsWithin(*value, rows.size());
                plugin::PendingIds handles(w.last - w.first);
                for (size_t p = w.first; p < w.last; ++p)
                    handles.Add(
                        plugin::HostCreateId(kAttributeMap, rows[p], kAttributeMap, status));
                handles.Deliver(value);
            }
        } else if (meta == Meta::kNameMap && attribute == "entity_name") {
            plugin::FillValue(value, entities_.NameOf(row));
        } else if (meta == Meta::kNameMap && attribute == "alias_names") {
            if (const std::vector<std::string> *texts = entities_.TextsOf(row))
                DeliverAliases(value, *texts);
        } else if (meta == Meta::kAttributeMap && attribute == "attribute_name") {
            if (const NameMapTable *table = TableContaining(row))
                plugin::FillValue(value, table->NameOf(row));
        } else if (meta == Meta::kAttributeMap && attribute == "alias_names") {
            if (const NameMapTable *table = TableContaining(row))
                if (const std::vector<std::string> *texts = table->TextsOf(row))
                    DeliverAliases(value, *texts);
        } else if (meta == Meta::kEnvironment && attribute == "entity_mapping") {
            // Each handle made below carries an entity row number as its key; a later request for
            // attribute_mapping uses that key to find the entity's attribute table.
            std::vector<uint32_t> rows = entities_.RowNumbers();
            Window w = PositionsWithin(*value, rows.size());
            plugin::PendingIds handles(w.last - w.first);
            for (size_t p = w.first; p < w.last; ++p) {
                ToInstExIdDa *handle = plugin::HostCreateId(kNameMap, rows[p], kNameMap, status);
                // A handle that could not be created is left out, so the record may receive fewer
                // than the window holds.
                if (handle != nullptr) handles.Add(handle);
            }
            handles.Deliver(value);
        }
    }
    plugin::SetCode(status, EBODRIV_OK);
    return true;
}

}  // namespace model
