// ToMeasFileDriver: the driver that serves one measurement file. It owns the
// reader for the file, the instance index, the no-value defaults, the name
// mappings and the parameter methods.
#pragma once

#include <memory>
#include <string>

#include "driver/instance_index.h"
#include "driver/value_source.h"
#include "files/meas_matrix.h"
#include "model/name_map.h"
#include "plugin/driver_base.h"
#include "plugin/value_record.h"
#include "xml/callback_registry.h"

namespace driver {

class ToMeasFileDriver : public plugin::ToDriverExDa {
public:
    ToMeasFileDriver(int32_t unused, DriverStatus *status);
    ~ToMeasFileDriver() override;

    void Initialize(DriverStatus *status) override;
    void ParameterSet(std::string &text, DriverStatus *status) override;
    void ParameterGet(std::string &text, DriverStatus *status) override;
    void ModelLoad(char **hostString, int32_t mode, DriverStatus *status) override;
    int32_t DetermineSupportedFunctions(int32_t number) override;
    void SetDefaults(ToValueDa *records, int32_t n, DriverStatus *status) override;
    void InstancesCount(std::string &entity, std::string &second, int32_t number, int32_t *count,
                        DriverStatus *status) override;
    void InstancesGet(std::string &entity, std::string &second, int32_t skip, int32_t max,
                      int32_t *skipped, uintptr_t *ids, int32_t *n, DriverStatus *status) override;
    int32_t IsInstanceIdValid(ToInstExIdDa *id) override;
    void ValuesGet(ToInstExIdDa *id, ToValueDa *value, DriverStatus *status) override;
    void ValuesCount(ToInstExIdDa *id, std::string &attribute, int32_t *count,
                     DriverStatus *status) override;
    bool Refresh() override;
    void GetPersistentInstanceKey(ToInstExIdDa *id, std::string &key,
                                  DriverStatus *status) override;
    void GetInstanceByPersistentInstanceKey(std::string &key, ToInstExIdDa **idOut,
                                            DriverStatus *status) override;

    // The measurement name derived from a path: its file name without
    // directory, drive and extension.
    static std::string FileTitleOf(const std::string &path);

    const std::string &FilePath() const { return filePath_; }
    const std::string &FileTitle() const { return fileTitle_; }
    EboFile::TOMeasMatrix *Reader() const { return reader_.get(); }
    const plugin::NoValueDefaults &NoValues() const { return noValues_; }
    const model::NameMapEnvironment &NameMappings() const { return nameMappings_; }

private:
    // The parameter methods bound to this object, in a registry of their own
    // that Initialize puts in place of the old one.
    xml::TOCallbackRegistry MakeParameterMethods();
    // The parameter methods: each ignores its argument text, leaves its
    // answer in text and answers 0.
    int32_t FileNameGet(std::string &text);
    int32_t FilePathGet(std::string &text);
    int32_t NiceDescriptionGet(std::string &text);

    // The answers for the six application entities, reached when the
    // name-mapping environment declines a request.
    void ApplicationInstancesCount(const std::string &entity, int32_t *count, DriverStatus *status);
    void ApplicationInstancesGet(const std::string &entity, int32_t skip, int32_t max,
                                 int32_t *skipped, uintptr_t *ids, int32_t *n,
                                 DriverStatus *status);

    // What the attribute values are read from; only while a reader is open.
    ValueSource Source() { return {*reader_, index_, noValues_, comments_, filePath_, fileTitle_}; }

    // Shared with the comment table made for it, which may outlive it.
    std::shared_ptr<EboFile::TOMeasMatrix> reader_;
    std::string filePath_;
    std::string fileTitle_;
    xml::TOCallbackRegistry parameterMethods_;
    plugin::NoValueDefaults noValues_;
    InstanceIndex index_;
    CommentTable comments_;
    model::NameMapEnvironment nameMappings_;
};

}  // namespace driver
