#include "plugin/pending_ids.h"

#include <utility>

#include "plugin/host_services.h"
#include "plugin/value_record.h"

namespace plugin {

PendingIds::PendingIds(size_t expected) {
    ids_.reserve(expected);
}

PendingIds::~PendingIds() {
    GiveBack();
}

void PendingIds::Add(ToInstExIdDa *id) {
    try {
        ids_.push_back(id);
    } catch (...) {
        HostDeleteId(id);
        throw;
    }
}

bool PendingIds::Deliver(ToValueDa *record) {
    if (!FillValue(record, ids_.data(), static_cast<int32_t>(ids_.size()))) {
        GiveBack();
        return false;
    }
    ids_.clear();
    return true;
}

std::vector<ToInstExIdDa *> PendingIds::Release() {
    std::vector<ToInstExIdDa *> taken;
    taken.swap(ids_);
    return taken;
}

void PendingIds::GiveBack() {
    for (auto it = ids_.rbegin(); it != ids_.rend(); ++it) HostDeleteId(*it);
    ids_.clear();
}

}  // namespace plugin
