// Delivering a single instance reference into a value record.
#pragma once

#include "plugin/ebodriv.h"

namespace driver {

// Fills the record with the one reference. When the record cannot take it
// (it is locked, or the host has no block for it) the id goes back to the
// host, so that none is left that the host does not know it holds. A null
// handle (the id could not be made) is delivered as it is.
void DeliverReference(ToValueDa *value, ToInstExIdDa *handle);

}  // namespace driver
