// Instance ids made for one answer and not yet handed to the host. Until the
// answer is complete they are the driver's to give back: when the answer
// cannot be completed (the record cannot take them, or memory runs out while
// the list is made) they go back to the host, newest first, so that the host
// is never left holding ids it does not know it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/ebodriv.h"

namespace plugin {

class PendingIds {
public:
    // Room for expected ids is made at once, so that adding them later
    // cannot fail once the first id exists. A few ids need no room of their
    // own.
    explicit PendingIds(size_t expected = 0);
    ~PendingIds();
    PendingIds(const PendingIds &) = delete;
    PendingIds &operator=(const PendingIds &) = delete;

    // Takes id over (null included, as an empty handle of the answer). If
    // there is no room for it, id is given back before the failure passes on.
    void Add(ToInstExIdDa *id);
    size_t Size() const { return size_; }

    // Fills record with the ids (instance references); they are the host's
    // from then on. When the record cannot take them (it is locked or the
    // host gave no block) they are given back. Answers whether it took them.
    bool Deliver(ToValueDa *record);
    // Writes the ids, in the order they were added, into target (room for
    // Size() handles); they are the caller's to hand over from then on and
    // none is given back any more.
    void HandOver(uintptr_t *target);
    // Gives every id back to the host, newest first.
    void GiveBack();

private:
    static constexpr size_t kFew = 8;

    ToInstExIdDa **Data() { return many_.capacity() != 0 ? many_.data() : few_; }
    void Forget();

    // The ids: in few_ while they fit and no room was made, else in many_.
    ToInstExIdDa *few_[kFew] = {};
    std::vector<ToInstExIdDa *> many_;
    size_t size_ = 0;
};

}  // namespace plugin
