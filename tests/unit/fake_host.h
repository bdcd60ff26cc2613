// Stand-ins for the host and the debug channel in the core's unit tests,
// which link the library directly and have no host module to bind.
#pragma once

#include "plugin/ebodriv.h"

#include <string>
#include <vector>

namespace unittest {

// Installs simple host services into the process-wide HostServices table for
// its lifetime (strings are copied into storage the fake keeps until it goes;
// blocks and ids come from the C heap) and restores the previous table.
class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;

    // Calls of DaSetString so far.
    int set_string_calls() const;
    // Blocks from DaNew not yet freed with DaDelete.
    int live_blocks() const;
};

// Collects every debug text written while it lives, one entry per call.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    const std::vector<std::string> &texts() const { return texts_; }

private:
    std::vector<std::string> texts_;
};

}  // namespace unittest
