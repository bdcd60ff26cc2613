// ToDriverExDa: the base class of every driver the exports can serve. Its
// virtual operations, in this slot order, are what the 24 driver exports
// forward to; the defaults answer what a driver leaves out with a debug text,
// neutral outputs and a status code. Texts arrive as text objects that the
// export made from the host's strings (and copies back where it does so).
#pragma once

#include "plugin/ebodriv.h"

#include <cstdint>
#include <string>

namespace plugin {

class ToDriverExDa {
public:
    ToDriverExDa(int32_t unused, DriverStatus *status);
    virtual ~ToDriverExDa();

    virtual void Initialize(DriverStatus *status) = 0;
    virtual void ParameterSet(std::string &text, DriverStatus *status) = 0;
    virtual void ParameterGet(std::string &text, DriverStatus *status);
    virtual void ModelLoad(char **hostString, int32_t mode, DriverStatus *status) = 0;
    virtual void ModelSave(void *a, void *b, DriverStatus *status);
    virtual int32_t DetermineSupportedFilterOp(int32_t number);
    virtual int32_t DetermineSupportedFunctions(int32_t number) = 0;
    virtual void SetDefaults(ToValueDa *records, int32_t n, DriverStatus *status);
    virtual void InstancesCount(std::string &entity, std::string &second, int32_t number,
                                int32_t *count, DriverStatus *status);
    virtual void InstancesGet(std::string &entity, std::string &second, int32_t skip,
                              int32_t max, int32_t *skipped, uintptr_t *ids, int32_t *n,
                              DriverStatus *status);
    virtual void InstanceCreate(void *a, std::string &b, std::string &c, void *d, void *e,
                                DriverStatus *status);
    virtual void InstanceDelete(void *a, DriverStatus *status);
    virtual int32_t IsInstanceIdValid(ToInstExIdDa *id) = 0;
    virtual void ValuesGet(ToInstExIdDa *id, ToValueDa *value, DriverStatus *status) = 0;
    virtual void ValuesSet(void *a, void *b, DriverStatus *status);
    virtual void ValuesCount(ToInstExIdDa *id, std::string &attribute, int32_t *count,
                             DriverStatus *status) = 0;
    virtual void ChannelLengthSet(void *a, std::string &b, void *c, DriverStatus *status);
    virtual void ChannelInsertIn(void *a, std::string &b, void *c, void *d,
                                 DriverStatus *status);
    virtual void ChannelDeleteIn(void *a, std::string &b, void *c, void *d,
                                 DriverStatus *status);
    virtual bool Refresh();
    virtual void GetPersistentInstanceKey(ToInstExIdDa *id, std::string &key,
                                          DriverStatus *status);
    virtual void GetInstanceByPersistentInstanceKey(std::string &key, ToInstExIdDa **idOut,
                                                    DriverStatus *status);
    virtual void SwitchLoggingOff(void *a, void *b);
    virtual void SetLoggingParameters(std::string &text, DriverStatus *status);
};

}  // namespace plugin
