// ToMeasFileDriver: the driver that serves one measurement file. It owns the
// reader for the file, the instance index, the no-value defaults, the name
// mappings and the parameter methods.
#pragma once

#include "driver/instance_index.h"
#include "driver/no_values.h"
#include "files/meas_matrix.h"
#include "model/name_map.h"
#include "plugin/driver_base.h"
#include "plugin/value_record.h"
#include "xml/callback_registry.h"

#include <memory>
#include <string>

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
    void InstancesCount(std::string &entity, std::string &second, int32_t number,
                        int32_t *count, DriverStatus *status) override;
    void InstancesGet(std::string &entity, std::string &second, int32_t skip, int32_t max,
                      int32_t *skipped, uintptr_t *ids, int32_t *n,
                      DriverStatus *status) override;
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

    // Instance index (instance_index.cpp). Ids are made only through
    // MakeInstanceId and turned back into indexes only through IndexOfId.
    ToInstExIdDa *MakeInstanceId(const std::string &name, int32_t index, const std::string &entity,
                                 DriverStatus *status);
    int32_t IndexOfKey(uint32_t key) const;
    int32_t IndexOfId(const ToInstExIdDa *id) const;
    uint32_t KeyOf(int32_t index, const std::string &entity) const;

    // The answers for the six application entities, reached when the
    // name-mapping environment declines a request.
    void ApplicationInstancesCount(const std::string &entity, int32_t *count,
                                   DriverStatus *status);  // instance_retrieval.cpp
    void ApplicationInstancesGet(const std::string &entity, int32_t skip, int32_t max,
                                 int32_t *skipped, uintptr_t *ids, int32_t *n,
                                 DriverStatus *status);  // instance_retrieval.cpp
    void ApplicationValuesGet(ToInstExIdDa *id, ToValueDa *value,
                              DriverStatus *status);  // value_dispatch.cpp
    void ApplicationValuesCount(ToInstExIdDa *id, const std::string &attribute, int32_t *count,
                                DriverStatus *status);  // value_counting.cpp

    // Attribute values per entity; p is the channel or comment position.
    void MeasurementValuesGet(ToValueDa *value, DriverStatus *status);  // measurement_values.cpp
    void ChannelValuesGet(int32_t p, ToValueDa *value, DriverStatus *status);  // channel_values.cpp
    void SubmatrixValuesGet(int32_t p, ToValueDa *value,
                            DriverStatus *status);  // sequence_values.cpp
    void LocalColumnValuesGet(int32_t p, ToValueDa *value,
                              DriverStatus *status);  // sequence_values.cpp
    void DoubleSequenceValuesGet(int32_t p, ToValueDa *value,
                                 DriverStatus *status);  // sequence_values.cpp
    void CommentValuesGet(int32_t p, ToValueDa *value, DriverStatus *status);  // comment_values.cpp

    // Shared by the values of a channel's entities.
    struct Extent {
        double minimum;
        double maximum;
    };
    // The extent of channel p as its minimum and maximum attributes deliver
    // it (channel_extent.cpp).
    Extent ChannelExtent(int32_t p);
    // An id for position p of entity, and one for the measurement
    // (references.cpp).
    ToInstExIdDa *ChannelReference(int32_t p, const char *entity, DriverStatus *status);
    ToInstExIdDa *MeasurementReference(DriverStatus *status);
    // The two no-value markers of channel p, and the replacement of the
    // values that match them by the host's double no-value default
    // (no_values.cpp).
    NoValueMarkers NoValueMarkersOf(int32_t p);
    void ReplaceNoValues(double *values, int64_t n, int32_t p);
    // The generation parameters of local column p (sequence_values.cpp).
    void GenerationParametersGet(int32_t p, ToValueDa *value);
    // Values first ... first + count - 1 of channel p, within its values
    // (channel_range.cpp).
    bool ReadChannelRange(int32_t p, int64_t first, int64_t count, double *out);

    // Measurement relation lists (measurement_values.cpp).
    void ChannelReferencesGet(const char *entity, ToValueDa *value, DriverStatus *status);
    void CommentReferencesGet(ToValueDa *value, DriverStatus *status);

    std::unique_ptr<EboFile::TOMeasMatrix> reader_;
    std::string filePath_;
    std::string fileTitle_;
    xml::TOCallbackRegistry parameterMethods_;
    plugin::NoValueDefaults noValues_;
    KeyToIndex keyIndex_;
    EntityKeys entityKeys_;
    CommentTable comments_;
    model::NameMapEnvironment nameMappings_;
};

}  // namespace driver
