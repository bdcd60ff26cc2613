/*
 * Fallback behaviour for drivers that leave optional operations out. A derived driver's override
 * replaces a method here completely; otherwise the call ends in this code, which reads no file and
 * keeps no state. Most methods first send a debug text, then reset the outputs a host could
 * misread, then set the status. Filter support and defaults are answered quietly, as ordinary
 * results.
 */
#include "plugin/driver_base.h"

#include "platform/debug_output.h"
#include "plugin/status.h"

namespace plugin {

namespace {

// The operation must be a non-null literal. Callers spell it by hand, so renaming a method means
// changing its literal too.
void NotImplemented(const char *operation) {
    std::string text = "Vaultline plugin: ToDriverExDa::";
    text += operation;
    text += " not implemented";
    platform::DebugOutput(text);
}

}  // namespace

// Does not write the status, so a code read after construction comes from the caller or a derived
// constructor.
ToDriverExDa::ToDriverExDa(int32_t, DriverStatus *) {}
ToDriverExDa::~ToDriverExDa() = default;

void ToDriverExDa::ParameterGet(std::string &text, DriverStatus *status) {
    NotImplemented("ParameterGet");
    // The text arrives holding the request; clearing it keeps the request from passing as the
    // answer.
    text.clear();
    SetCode(status, EBODRIV_NOT_SUPPORTED);
}

void ToDriverExDa::ModelSave(void *, void *, DriverStatus *status) {
    NotImplemented("ModelSave");
    SetCode(status, EBODRIV_NOT_SUPPORTED);
}

// Every operation number gets 0, meaning unsupported.
int32_t ToDriverExDa::DetermineSupportedFilterOp(int32_t) { return 0; }

// Reports success although the records are not read.
void ToDriverExDa::SetDefaults(ToValueDa *, int32_t, DriverStatus *status) {
    SetCode(status, EBODRIV_OK);
}

void ToDriverExDa::InstancesCount(std::string &, std::string &, int32_t, int32_t *count,
                                  DriverStatus *status) {
    NotImplemented("InstancesCount");
    if (count != nullptr) *count = 0;
    SetCodeAndMessage(status, EBODRIV_NOT_IMPLEMENTED, "Please implement InstancesCount.\n");
}

void ToDriverExDa::InstancesGet(std::string &, std::string &, int32_t, int32_t, int32_t *,
                                uintptr_t *, int32_t *n, DriverStatus *status) {
    NotImplemented("InstancesGet");
    // On entry n counts the keys to leave out. If it came in as 3 and stayed so, the host would
    // take its own three keys for returned ids.
    if (n != nullptr) *n = 0;
    SetCodeAndMessage(status, EBODRIV_NOT_IMPLEMENTED, "Please implement InstancesGet.\n");
}

void ToDriverExDa::InstanceCreate(void *, std::string &, std::string &, void *, void *,
                                  DriverStatus *status) {
    NotImplemented("InstanceCreate");
    SetCode(status, EBODRIV_NOT_SUPPORTED);
}

void ToDriverExDa::InstanceDelete(void *, DriverStatus *status) {
    NotImplemented("InstanceDelete");
    SetCode(status, EBODRIV_NOT_SUPPORTED);
}

void ToDriverExDa::ValuesSet(void *, void *, DriverStatus *status) {
    NotImplemented("ValuesSet");
    SetCode(status, EBODRIV_NOT_SUPPORTED);
}

void ToDriverExDa::ChannelLengthSet(void *, std::string &, void *, DriverStatus *status) {
    NotImplemented("ChannelLengthSet");
    SetCode(status, EBODRIV_NOT_SUPPORTED);
}

void ToDriverExDa::ChannelInsertIn(void *, std::string &, void *, void *,
                                   DriverStatus *status) {
    NotImplemented("ChannelInsertIn");
    SetCode(status, EBODRIV_NOT_SUPPORTED);
}

void ToDriverExDa::ChannelDeleteIn(void *, std::string &, void *, void *,
                                   DriverStatus *status) {
    NotImplemented("ChannelDeleteIn");
    SetCode(status, EBODRIV_NOT_SUPPORTED);
}

// There is no status parameter, so false alone tells the caller that nothing was read again.
bool ToDriverExDa::Refresh() {
    NotImplemented("Refresh");
    return false;
}

void ToDriverExDa::GetPersistentInstanceKey(ToInstExIdDa *, std::string &key,
                                            DriverStatus *status) {
    NotImplemented("GetPersistentInstanceKey");
    key.clear();
    SetCodeAndMessage(
        status, EBODRIV_NOT_SUPPORTED,
        "VL Plugin: This interface does not support the GetPersistentInstanceKey method!");
}

// The id output is not written; callers must check the status before using it.
void ToDriverExDa::GetInstanceByPersistentInstanceKey(std::string &, ToInstExIdDa **,
                                                      DriverStatus *status) {
    NotImplemented("GetInstanceByPersistentInstanceKey");
    SetCodeAndMessage(status, EBODRIV_NOT_SUPPORTED,
                      "VL Plugin: This interface does not support the "
                      "GetInstanceByPersistentInstanceKey method!");
}

void ToDriverExDa::SwitchLoggingOff(void *, void *) { NotImplemented("SwitchLoggingOff"); }

// The text stays as it came, since the export writes it back to the host string.
void ToDriverExDa::SetLoggingParameters(std::string &, DriverStatus *status) {
    NotImplemented("SetLoggingParameters");
    SetCode(status, EBODRIV_NOT_SUPPORTED);
}

}  // namespace plugin
