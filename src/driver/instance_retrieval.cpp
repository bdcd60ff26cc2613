// Instance counting, retrieval and id validation. Every request goes to the
// name-mapping environment first; what it declines is answered for the six
// application entities, counted and listed in portions: a number to skip, a
// maximum, and keys of instances to leave out.
#include <algorithm>
#include <cstdint>

#include "driver/application_entity.h"
#include "driver/meas_file_driver.h"
#include "plugin/pending_ids.h"
#include "plugin/status.h"

namespace driver {

namespace {

// The comments that count as instances: the consecutive positions from 0 on
// for which the reader has a comment text, which are the positions below its
// comment count.
int32_t ConsecutiveCommentCount(EboFile::TOMeasMatrix &reader) {
    return std::max(0, reader.GetDataSetCommentCount());
}

}  // namespace

// Every id is reported valid, also one this driver never made: a stale or
// foreign id is answered for index 0 of its entity rather than refused. The
// environment's own check runs but does not change the answer.
int32_t ToMeasFileDriver::IsInstanceIdValid(ToInstExIdDa *id) {
    nameMappings_.IsMetaInstance(id);
    return 1;
}

void ToMeasFileDriver::InstancesCount(std::string &entity, std::string &second, int32_t number,
                                      int32_t *count, DriverStatus *status) {
    if (nameMappings_.OfferInstancesCount(entity, count, status)) return;
    (void)second;
    (void)number;
    ApplicationInstancesCount(entity, count, status);
}

void ToMeasFileDriver::InstancesGet(std::string &entity, std::string &second, int32_t skip,
                                    int32_t max, int32_t *skipped, uintptr_t *ids, int32_t *n,
                                    DriverStatus *status) {
    if (nameMappings_.OfferInstancesGet(entity, skip, max, skipped, ids, n, status)) return;
    (void)second;
    ApplicationInstancesGet(entity, skip, max, skipped, ids, n, status);
}

void ToMeasFileDriver::ApplicationInstancesCount(const std::string &entity, int32_t *count,
                                                 DriverStatus *status) {
    plugin::SetCode(status, EBODRIV_OK);
    if (count == nullptr) return;
    // A negative number to leave out leaves nothing out; it must not make
    // more instances than there are.
    const int32_t held = *count > 0 ? *count : 0;
    const ApplicationEntity kind = ApplicationEntityOf(entity);
    if (!reader_ || kind == ApplicationEntity::None) {
        *count = 0;
        return;
    }
    // No clamping: a host that leaves out more instances than there are is
    // told so by a negative count. The difference is taken in 64 bits so
    // that it cannot overflow, then saturated to the 32-bit answer.
    int64_t total = 0;
    switch (kind) {
        case ApplicationEntity::Measurement:
            *count = held == 0 ? 1 : 0;
            return;
        case ApplicationEntity::Comment:
            total = ConsecutiveCommentCount(*reader_);
            break;
        default:
            total = reader_->GetChannelCount();
            break;
    }
    int64_t remaining = total - held;
    if (remaining < INT32_MIN) remaining = INT32_MIN;
    *count = static_cast<int32_t>(remaining);
}

void ToMeasFileDriver::ApplicationInstancesGet(const std::string &entity, int32_t skip, int32_t max,
                                               int32_t *skipped, uintptr_t *ids, int32_t *n,
                                               DriverStatus *status) {
    plugin::SetCode(status, EBODRIV_OK);
    int32_t held = n != nullptr && *n > 0 ? *n : 0;
    if (skipped != nullptr) *skipped = 0;
    if (n != nullptr) *n = 0;
    // Without somewhere to put the ids and their number nothing can be
    // returned; without a reader there are no instances.
    if (n == nullptr || ids == nullptr || !reader_) return;

    const ApplicationEntity kind = ApplicationEntityOf(entity);
    if (kind == ApplicationEntity::None) return;
    if (kind == ApplicationEntity::Measurement) {
        if (held == 0 && skip == 0) {
            ids[0] = reinterpret_cast<uintptr_t>(index_.MakeId(fileTitle_, 1, entity, status));
            *n = 1;
        }
        // The measurement is always answered with success, also when the
        // host could not make its id.
        plugin::SetCode(status, EBODRIV_OK);
        return;
    }

    const bool comments = kind == ApplicationEntity::Comment;
    const int32_t total = comments ? ConsecutiveCommentCount(*reader_) : reader_->GetChannelCount();
    if (total <= 0) return;

    // The handles are collected apart from ids, whose first entries still
    // hold the keys to leave out while positions are examined. Should memory
    // run out on the way, the handles made so far go back to the host.
    plugin::PendingIds scratch(static_cast<size_t>(max > 0 && max < total ? max : total));
    int32_t skippedCount = 0;
    for (int32_t i = 0; i < total; ++i) {
        // An entry leaves out the position its key was recorded for; an entry
        // that is no key of this driver addresses position 0. A matched entry
        // is swapped to the end of the held keys so it is not scanned again.
        bool excluded = false;
        for (int32_t k = 0; k < held; ++k) {
            const uintptr_t entry = ids[k];
            const uint64_t wide = entry;  // entries are pointer-sized, keys 32-bit
            const int32_t index =
                wide > UINT32_MAX ? 0 : index_.PositionOfKey(static_cast<uint32_t>(wide));
            if (index == i) {
                ids[k] = ids[held - 1];
                ids[held - 1] = entry;
                --held;
                excluded = true;
                break;
            }
        }
        if (excluded) continue;
        if (skip > 0) {
            --skip;
            ++skippedCount;
            continue;
        }
        std::string name;
        if (comments) {
            reader_->GetDataSetComment(i, name);
        } else {
            name = reader_->GetChannelName(i);
        }
        // A failing id leaves its code in the status and an empty handle in
        // its place; the listing goes on.
        scratch.Add(index_.MakeId(name, i, entity, status));
        if (static_cast<int32_t>(scratch.Size()) == max) break;
    }
    *n = static_cast<int32_t>(scratch.Size());
    scratch.HandOver(ids);
    if (skipped != nullptr) *skipped = skippedCount;
}

}  // namespace driver
