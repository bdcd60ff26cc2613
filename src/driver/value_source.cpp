#include "driver/value_source.h"

#include <cfloat>

#include "driver/application_entity.h"
#include "driver/attribute_table.h"
#include "driver/no_values.h"
#include "plugin/host_services.h"

namespace driver {

CommentTable ReadCommentTable(EboFile::TOMeasMatrix &reader) {
    CommentTable comments;
    const int n = reader.GetDataSetCommentCount();
    for (int i = 0; i < n; ++i) {
        std::string name, text;
        if (!reader.GetDataSetCommentName(i, name)) name.clear();
        if (!reader.GetDataSetComment(i, text)) text.clear();
        if (!name.empty() || !text.empty()) comments[i] = {std::move(name), std::move(text)};
    }
    return comments;
}

ChannelExtent ExtentOf(const ValueSource &source, int32_t p) {
    // A reader may leave the outputs as they were (for a channel without
    // values, or one it has no extent for); they then give the answer of a
    // channel without values: the largest finite double and its negative.
    ChannelExtent extent{DBL_MAX, -DBL_MAX};
    source.reader.GetChannelExtend(p, extent.minimum, extent.maximum, -1, -1);
    return extent;
}

ToInstExIdDa *ChannelReference(const ValueSource &source, int32_t p, const char *entity,
                               DriverStatus *status) {
    return source.index.MakeId(source.reader.GetChannelName(p), p, entity, status);
}

ToInstExIdDa *MeasurementReference(const ValueSource &source, DriverStatus *status) {
    return source.index.MakeId(source.fileTitle, 1, kMeasurementEntity, status);
}

void DeliverReference(ToValueDa *value, ToInstExIdDa *handle) {
    if (plugin::FillValue(value, &handle, 1)) return;
    if (handle != nullptr) plugin::HostDeleteId(handle);
}

void MeasurementReferenceGet(const ValueSource &source, int32_t, ToValueDa *value,
                             DriverStatus *status) {
    DeliverReference(value, MeasurementReference(source, status));
}

void ReplaceChannelNoValues(const ValueSource &source, int32_t p, double *values, int64_t n) {
    const NoValueMarkers markers{source.reader.GetChannelNoValue(p),
                                 source.reader.GetMarkedNoValue(p)};
    ReplaceNoValues(values, n, markers, source.noValues.doubleValue);
}

}  // namespace driver
