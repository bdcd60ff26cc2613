// The host services for the entries that drive a driver object directly
// (through the core, not the built module): strings, instance ids and data
// blocks from the C heap, each counted so that an entry can check that the
// driver left none behind and released nothing twice or foreign.
#pragma once

#include <cstdint>

#include "plugin/ebodriv.h"

namespace fuzz {

// Binds the services into the process-wide host table (once).
void InstallFuzzHost();

// Releases what the host handed the driver or the driver filled, as a host
// does: an id; a value record's block (with the ids of an instance block)
// and the record set back to empty; a status record's message; a text the
// driver set into a host string variable.
void ReleaseId(ToInstExIdDa *id);
void ReleaseRecord(ToValueDa &record);
void ReleaseStatus(DriverStatus &status);
void ReleaseText(char *text);

// Objects made and not yet released, and releases of something the host did
// not make (or made and already released).
int64_t LiveHostObjects();
int64_t HostMisuses();

}  // namespace fuzz
