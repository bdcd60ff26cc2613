/*
 * Collects ids in Add and ends their stay through Deliver, HandOver or GiveBack, each of which
 * finishes in Forget, so the destructor's GiveBack finds nothing left to return.
 */
#include "plugin/pending_ids.h"

#include "plugin/host_services.h"
#include "plugin/value_record.h"

namespace plugin {

PendingIds::PendingIds(size_t expected) {
    if (expected > kFew) many_.reserve(expected);
}

PendingIds::~PendingIds() {
    GiveBack();
}

void PendingIds::Add(ToInstExIdDa *id) {
    try {
        if (many_.capacity() == 0 && size_ < kFew) {
            few_[size_++] = id;
            return;
        }
        // Past the few: they move to room of their own (nothing is lost
        // if that room cannot be had).
        if (many_.capacity() == 0) {
            // The ninth id leads here: room for 16 is reserved before the eight are copied, so a
            // failed allocation leaves few_ and size_ intact.
            many_.reserve(2 * kFew);
            many_.assign(few_, few_ + size_);
        }
        many_.push_back(id);
        ++size_;
    } catch (...) {
        HostDeleteId(id);
        throw;
    }
}

bool PendingIds::Deliver(ToValueDa *record) {
    if (!FillValue(record, Data(), static_cast<int32_t>(size_))) {
        GiveBack();
        return false;
    }
    Forget();
    return true;
}

void PendingIds::HandOver(uintptr_t *target) {
    ToInstExIdDa **ids = Data();
    for (size_t k = 0; k < size_; ++k) target[k] = reinterpret_cast<uintptr_t>(ids[k]);
    Forget();
}

void PendingIds::GiveBack() {
    ToInstExIdDa **ids = Data();
    for (size_t k = size_; k > 0; --k) HostDeleteId(ids[k - 1]);
    Forget();
}

void PendingIds::Forget() {
    size_ = 0;
    // clear keeps the capacity, so Add and Data go on agreeing that many_ is in use.
    many_.clear();
}

}  // namespace plugin
