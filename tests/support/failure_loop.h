// The failure-injection loop: a request is made with the n-th call of one
// failing resource (a host service, or an allocation inside the module) for
// n = 1, 2, ... until it completes without meeting the failure. Each run
// must end with a defined status, leave no host object behind and leave the
// driver as it was; afterwards the driver must answer the request as it did
// before any failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "request_table.h"

namespace ebotest {

struct FailureInjector {
    const char *what;                    // for messages: "DaNew", ...
    std::function<void(int64_t n)> arm;  // the n-th call from now fails; 0 disarms
    std::function<int64_t()> injected;   // failures injected so far
    // A failure the driver must report: a run that meets it answers as
    // without the failure, or with code 81, or with the request's own
    // failure answer (code 71 for values, 0 from IndRefresh). Host services
    // that give null have documented quiet answers instead (a cleared
    // record, an empty handle), so for them any defined status will do.
    bool mustReport = false;
};

// Opens path on a fresh driver, loads the model (as a host does before any
// instance request) and runs request through the loop with injector. Answers
// the number of runs that met a failure. A request that needs an instance
// the file does not have is not run (answers -1).
int64_t RunFailureLoop(const std::string &path, const Request &request,
                       const FailureInjector &injector);

// The two measurements the loops run every request on: a header file and an
// MME channel set (measurement_set.h).
enum class FileKind { Header, Mme };
void PrintTo(FileKind kind, std::ostream *os);

using FileRequest = std::tuple<FileKind, Request>;

// Every request on both files; the MME set has no comments to address.
std::vector<FileRequest> EveryRequestOnBothFiles();

// The name of such a case: "dat_" or "chn_", then the request's name.
struct FileRequestName {
    std::string operator()(const ::testing::TestParamInfo<FileRequest> &info) const;
};

}  // namespace ebotest
