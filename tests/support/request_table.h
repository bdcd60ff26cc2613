// Every kind of request a host makes of a driver, as a table of
// descriptions, and a runner that makes one request through the exports,
// renders what came back as a comparable answer and gives back to the host
// every object it received. The failure-injection suites run each request
// again and again with one host service or one allocation failing and
// compare with the answer taken without failures.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "boundary.h"

namespace ebotest {

enum class RequestKind {
    Initialize,      // IndInitialize on the open driver (same path)
    Refresh,         // IndRefresh
    LoadModel,       // IndLoadModel, mode 1
    CountInstances,  // IndCountInstances of entity
    GetInstances,    // IndGetInstance of entity: skip = start, max = requested
    GetValues,       // IndGetValues of attribute of the instance at position
    CountValues,     // IndCountValues of attribute of the instance at position
    GetParameter,    // IndGetParameter with the request text in attribute
    PersistentKey,   // IndGetPersistentInstanceKey of the instance at position
    InstanceByKey,   // IndGetInstanceByPersistentInstanceKey of the key in attribute
};

struct Request {
    RequestKind kind;
    const char *entity = "";
    int32_t position = 0;        // the instance: its place in the entity's listing
    const char *attribute = "";  // attribute, parameter request or persistent key
    int32_t start = 1;
    int32_t requested = 1;
};

// Every request, for every entity and attribute, on a measurement with at
// least four channels and four comments.
const std::vector<Request> &AllRequests();

// True when the request addresses a data-set comment instance (files
// without comments cannot serve it).
bool NeedsComment(const Request &request);

// A name for the request usable as a test name (letters, digits, '_').
std::string RequestName(const Request &request);
std::ostream &operator<<(std::ostream &os, const Request &request);

// What a request gave back: the status code (for IndRefresh, its result)
// and every output rendered as text (ids by entity, key and name).
struct Answer {
    int32_t code = Status::kUnwritten;
    std::string text;
    bool operator==(const Answer &other) const { return code == other.code && text == other.text; }
};
std::ostream &operator<<(std::ostream &os, const Answer &answer);

// The codes a request may end with: the documented status codes.
bool IsDefinedCode(int32_t code);

// One request bound to an open driver. The instance id the request needs is
// made once, when the runner is made (outside any injected failure), and
// held by the host until the runner goes.
class RequestRunner {
public:
    RequestRunner(EboDriver driver, const Request &request);
    // False when the request needs an instance that the file does not have.
    bool Ready() const;
    // Makes the request once; everything the host received is released.
    Answer Run();

private:
    EboDriver driver_;
    Request request_;
    OwnedId id_;
};

// The driver's state as a host sees it: instance counts, the channels and
// comments listed with their keys and names, the measurement's name and the
// file's description. Reads nothing that a request is expected to change
// (the name mappings are only checked to be whole).
std::string ProbeState(EboDriver driver);

}  // namespace ebotest
