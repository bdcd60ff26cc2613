// The module's 27 exports. Each converts the host's text arguments into text
// objects, forwards to its driver operation, copies text results back into
// the host's strings and sets the few status codes that are its own. No
// exception leaves an export: memory exhaustion and every other exception
// become code 81, and the driver object stays usable.
#include <memory>
#include <string>

#include "driver/meas_file_driver.h"
#include "plugin/abi_layout.h"
#include "plugin/ebodriv.h"
#include "plugin/host_services.h"
#include "plugin/status.h"

#if defined(_WIN32)
// C linkage keeps C++ name mangling off the exported names, which the host looks up as plain text.
#define EBODRIV_EXPORT extern "C"
#else
// Default visibility keeps the exports reachable even when the module is built with hidden
// symbols.
#define EBODRIV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

using driver::ToMeasFileDriver;
using plugin::SetCode;
using plugin::TextOf;

namespace {

// An unchecked cast: the handle must be one that IndCreateDriverObject returned and that has not
// been deleted since.
ToMeasFileDriver *DriverOf(EboDriver handle) {
    return static_cast<ToMeasFileDriver *>(handle);
}

// The one guard of every export: runs body and answers what it answers;
// any exception sets code 81 (where there is a status) and answers failed.
template <typename Result, typename Body>
Result Guarded(DriverStatus *status, Result failed, Body &&body) noexcept {
    // The body runs inside the try block together with everything it creates, so a failure while
    // copying the host's text is caught as well as one in the driver.
    try {
        return body();
    } catch (...) {
        SetCode(status, EBODRIV_NO_MEMORY);
        return failed;
    }
}

// The same for a body without an answer.
template <typename Body>
void Guarded(DriverStatus *status, Body &&body) noexcept {
    try {
        body();
    } catch (...) {
        SetCode(status, EBODRIV_NO_MEMORY);
    }
}

// Runs body on the driver, or sets code 65 for a null handle.
template <typename Body>
void WithDriver(EboDriver handle, DriverStatus *status, Body &&body) noexcept {
    // Tested before the body runs, so with a null handle no argument is converted and no output is
    // written.
    if (handle == nullptr) {
        SetCode(status, EBODRIV_MISSING_ARGUMENT);
        return;
    }
    Guarded(status, [&] { body(*DriverOf(handle)); });
}

// Writes the driver's answer for each of the numbers 0 ... count - 1 into
// results (where there is one) and answers the code.
int32_t AnswerSupport(EboDriver handle, int32_t *results, int16_t count, DriverStatus *status,
                      int32_t (ToMeasFileDriver::*determine)(int32_t)) noexcept {
    // The code is also the return value here, which WithDriver cannot give, so the null test is
    // repeated.
    if (handle == nullptr) return SetCode(status, EBODRIV_MISSING_ARGUMENT);
    // The braces make the failure value an int32_t, so that Result is deduced as the export's
    // return type and not as that of the constant.
    return Guarded(status, int32_t{EBODRIV_NO_MEMORY}, [&] {
        ToMeasFileDriver &d = *DriverOf(handle);
        // With count 3 the driver is asked about 0, 1 and 2. A null results or a count of 0 or
        // less asks nothing and still answers OK. If a call throws, the entries before it stay
        // written.
        for (int32_t i = 0; results != nullptr && i < count; ++i) results[i] = (d.*determine)(i);
        return SetCode(status, EBODRIV_OK);
    });
}

}  // namespace

// Mode 0 binds the host's services from hostModule and answers the code of that attempt. Mode 1
// ignores hostModule and changes nothing. Other modes are refused with EBODRIV_BAD_MODE.
EBODRIV_EXPORT int32_t EBODRIV_CALL IndDriverInit(void *hostModule, int16_t mode,
                                                  DriverStatus *status) noexcept {
    return Guarded(status, int32_t{EBODRIV_NO_MEMORY}, [&] {
        if (mode == 0) return SetCode(status, plugin::BindHostServices(hostModule));
        if (mode == 1) return SetCode(status, EBODRIV_OK);
        return SetCode(status, EBODRIV_BAD_MODE);
    });
}

// The caller owns the returned object and ends it with IndDeleteDriverObject. The same pointer is
// returned and stored in driverOut.
EBODRIV_EXPORT EboDriver EBODRIV_CALL IndCreateDriverObject(EboDriver *driverOut,
                                                            DriverStatus *status) noexcept {
    ToMeasFileDriver *made = Guarded(status, static_cast<ToMeasFileDriver *>(nullptr), [&] {
        // The constructor reports failure through status as well as by exception, so the object
        // stays in a unique_ptr until the code has been read. On a code other than OK it is
        // destroyed here and the result is null.
        auto driver = std::make_unique<ToMeasFileDriver>(0, status);
        return plugin::GetCode(status) == EBODRIV_OK ? driver.release() : nullptr;
    });
    // Written after a failure too, so the host finds null there and not a leftover value.
    if (driverOut != nullptr) *driverOut = made;
    return made;
}

// Destruction lets no exception out (destructors are noexcept).
EBODRIV_EXPORT void EBODRIV_CALL IndDeleteDriverObject(EboDriver driver, int32_t) noexcept {
    // A null handle is accepted, since delete ignores it. Afterwards the handle is dangling and
    // must not be passed to another export.
    delete DriverOf(driver);
}

EBODRIV_EXPORT void EBODRIV_CALL IndInitialize(EboDriver driver, DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) { d.Initialize(status); });
}

// The path is copied into a string of its own first; the host's string is read but not written.
EBODRIV_EXPORT void EBODRIV_CALL IndSetParameter(EboDriver driver, char **path,
                                                 DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        std::string text = TextOf(path);
        d.ParameterSet(text, status);
    });
}

// The host's string serves both ways: it brings the request and takes the answer back.
EBODRIV_EXPORT void EBODRIV_CALL IndGetParameter(EboDriver driver, char **request,
                                                 DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        std::string text = TextOf(request);
        d.ParameterGet(text, status);
        // Reached whatever code the driver set, so the string then holds what ParameterGet left in
        // text. After an exception this step is skipped and the host's string keeps the request.
        plugin::HostSetString(request, text);
    });
}

EBODRIV_EXPORT void EBODRIV_CALL IndLoadModel(EboDriver driver, char ***modelOut, int32_t mode,
                                              DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        // One level of indirection is removed here. A null modelOut is passed on as a null
        // pointer, which leaves that case to the driver.
        d.ModelLoad(modelOut != nullptr ? *modelOut : nullptr, mode, status);
    });
}

// Both arguments are handed on unread; the answer is whatever code the driver puts into status.
EBODRIV_EXPORT void EBODRIV_CALL IndSaveModel(EboDriver driver, void *a, void *b,
                                              DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) { d.ModelSave(a, b, status); });
}

// Fills results through AnswerSupport, which calls the named driver method once for each number
// below count.
EBODRIV_EXPORT int32_t EBODRIV_CALL IndDetermineSupportedFilterOp(EboDriver driver,
                                                                  int32_t *results, int16_t count,
                                                                  DriverStatus *status) noexcept {
    return AnswerSupport(driver, results, count, status,
                         &ToMeasFileDriver::DetermineSupportedFilterOp);
}

EBODRIV_EXPORT int32_t EBODRIV_CALL IndDetermineSupportedFunctions(EboDriver driver,
                                                                   int32_t *results, int16_t count,
                                                                   DriverStatus *status) noexcept {
    return AnswerSupport(driver, results, count, status,
                         &ToMeasFileDriver::DetermineSupportedFunctions);
}

// The record array and its length go to the driver unchecked, so n must not exceed the number of
// records the host allocated.
EBODRIV_EXPORT void EBODRIV_CALL IndSetDefaults(EboDriver driver, ToValueDa *records, int32_t n,
                                                DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) { d.SetDefaults(records, n, status); });
}

EBODRIV_EXPORT void EBODRIV_CALL IndCountInstances(EboDriver driver, char **entity, char **second,
                                                   int32_t number, int32_t *count,
                                                   DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        // Both texts are converted before the driver is called. If either conversion throws, the
        // driver is not entered and count is not written.
        std::string e = TextOf(entity), s = TextOf(second);
        d.InstancesCount(e, s, number, count, status);
    });
}

// The paging arguments pass through unchanged; limits such as a negative skip are dealt with
// further down, for the meta entities in NameMapEnvironment::OfferInstancesGet.
EBODRIV_EXPORT void EBODRIV_CALL IndGetInstance(EboDriver driver, char **entity, char **second,
                                                int32_t skip, int32_t max, int32_t *skipped,
                                                uintptr_t *ids, int32_t *n,
                                                DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        std::string e = TextOf(entity), s = TextOf(second);
        d.InstancesGet(e, s, skip, max, skipped, ids, n, status);
    });
}

EBODRIV_EXPORT void EBODRIV_CALL IndCreateInstance(EboDriver driver, void *a, char **b, char **c,
                                                   void *d, void *e,
                                                   DriverStatus *status) noexcept {
    // The driver is called drv here because d is already one of the export's own arguments.
    WithDriver(driver, status, [&](ToMeasFileDriver &drv) {
        std::string tb = TextOf(b), tc = TextOf(c);
        drv.InstanceCreate(a, tb, tc, d, e, status);
    });
}

EBODRIV_EXPORT void EBODRIV_CALL IndDeleteInstance(EboDriver driver, void *a,
                                                   DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) { d.InstanceDelete(a, status); });
}

// Answers a status code, not a truth value: a valid id gives EBODRIV_OK and an invalid one
// EBODRIV_INVALID_ID, in the return value and in status alike.
EBODRIV_EXPORT int32_t EBODRIV_CALL IndIsInstanceIdValid(EboDriver driver, ToInstExIdDa *id,
                                                         DriverStatus *status) noexcept {
    if (driver == nullptr) return SetCode(status, EBODRIV_MISSING_ARGUMENT);
    return Guarded(status, int32_t{EBODRIV_NO_MEMORY}, [&] {
        const int32_t answer = DriverOf(driver)->IsInstanceIdValid(id);
        // Only an answer of exactly 1 counts as valid. This code is set last and replaces one the
        // status held before.
        return SetCode(status, answer == 1 ? EBODRIV_OK : EBODRIV_INVALID_ID);
    });
}

// The record both carries the request and receives the values, so it is passed as a pointer and
// nothing is copied back here.
EBODRIV_EXPORT void EBODRIV_CALL IndGetValues(EboDriver driver, ToInstExIdDa *id, ToValueDa *value,
                                              DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) { d.ValuesGet(id, value, status); });
}

EBODRIV_EXPORT void EBODRIV_CALL IndSetValues(EboDriver driver, void *a, void *b,
                                              DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) { d.ValuesSet(a, b, status); });
}

// The attribute is named by a separate text here, whereas IndGetValues finds it in the value
// record.
EBODRIV_EXPORT void EBODRIV_CALL IndCountValues(EboDriver driver, ToInstExIdDa *id,
                                                char **attribute, int32_t *count,
                                                DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        std::string a = TextOf(attribute);
        d.ValuesCount(id, a, count, status);
    });
}

// Only the text argument is converted; a and c reach the driver as the untyped pointers the host
// gave.
EBODRIV_EXPORT void EBODRIV_CALL IndSetChannelLength(EboDriver driver, void *a, char **b, void *c,
                                                     DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        std::string tb = TextOf(b);
        d.ChannelLengthSet(a, tb, c, status);
    });
}

// The arguments skip the letter d, which names the driver inside the body.
EBODRIV_EXPORT void EBODRIV_CALL IndInsertInChannel(EboDriver driver, void *a, char **b, void *c,
                                                    void *e, DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        std::string tb = TextOf(b);
        d.ChannelInsertIn(a, tb, c, e, status);
    });
}

EBODRIV_EXPORT void EBODRIV_CALL IndDeleteInChannel(EboDriver driver, void *a, char **b, void *c,
                                                    void *e, DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        std::string tb = TextOf(b);
        d.ChannelDeleteIn(a, tb, c, e, status);
    });
}

// There is no status to report through, so 0 stands for a null driver, for an exception and for a
// Refresh that answered false; 1 means that Refresh answered true.
EBODRIV_EXPORT int32_t EBODRIV_CALL IndRefresh(EboDriver driver) noexcept {
    if (driver == nullptr) return 0;
    // The null status leaves the guard nowhere to put code 81, so the failed value is the sole
    // sign of an exception.
    return Guarded(nullptr, int32_t{0},
                   [&] { return int32_t{DriverOf(driver)->Refresh() ? 1 : 0}; });
}

EBODRIV_EXPORT void EBODRIV_CALL IndGetPersistentInstanceKey(EboDriver driver, ToInstExIdDa *id,
                                                             char **keyOut,
                                                             DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        // Starts empty, so a driver call that fails without filling it hands the host an empty
        // key. After an exception keyOut is not written at all.
        std::string key;
        d.GetPersistentInstanceKey(id, key, status);
        plugin::HostSetString(keyOut, key);
    });
}

// The reverse of IndGetPersistentInstanceKey: the key text comes in and the driver itself writes
// the id to idOut, so no result is copied back here.
EBODRIV_EXPORT void EBODRIV_CALL IndGetInstanceByPersistentInstanceKey(
    EboDriver driver, char **key, ToInstExIdDa **idOut, DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        std::string k = TextOf(key);
        d.GetInstanceByPersistentInstanceKey(k, idOut, status);
    });
}

// With neither a status nor a return value, a null driver and an exception both pass without a
// sign to the host.
EBODRIV_EXPORT void EBODRIV_CALL IndSwitchLoggingOff(EboDriver driver, void *a, void *b) noexcept {
    if (driver == nullptr) return;
    Guarded(nullptr, [&] { DriverOf(driver)->SwitchLoggingOff(a, b); });
}

// The parameter text goes both ways, as in IndGetParameter: the driver may change its copy, and
// the outcome is written back.
EBODRIV_EXPORT void EBODRIV_CALL IndSetLoggingParameters(EboDriver driver, char **parameters,
                                                         DriverStatus *status) noexcept {
    WithDriver(driver, status, [&](ToMeasFileDriver &d) {
        std::string text = TextOf(parameters);
        d.SetLoggingParameters(text, status);
        // Runs even when the driver set an error code, but not after an exception, which leaves
        // the host's text as it was.
        plugin::HostSetString(parameters, text);
    });
}
