#include "driver/value_source.h"

#include <algorithm>
#include <cfloat>
#include <utility>

#include "driver/application_entity.h"
#include "driver/attribute_table.h"
#include "driver/no_values.h"
#include "plugin/host_services.h"

namespace driver {

CommentTable::CommentTable(std::shared_ptr<EboFile::TOMeasMatrix> reader)
    : reader_(std::move(reader)), count_(reader_ ? std::max(0, reader_->GetDataSetCommentCount()) : 0) {}

std::string CommentTable::NameOf(int32_t p) const {
    std::string name;
    if (p < 0 || p >= count_ || !reader_->GetDataSetCommentName(p, name)) name.clear();
    return name;
}

std::string CommentTable::TextOf(int32_t p) const {
    std::string text;
    if (p < 0 || p >= count_ || !reader_->GetDataSetComment(p, text)) text.clear();
    return text;
}

void CommentTable::FindEmptyPositions() const {
    if (scanned_) return;
    std::vector<int32_t> empty;
    std::string name, text;  // reused: most comments need no allocation
    for (int32_t p = 0; p < count_; ++p) {
        if (!reader_->GetDataSetCommentName(p, name)) name.clear();
        if (!reader_->GetDataSetComment(p, text)) text.clear();
        if (name.empty() && text.empty()) empty.push_back(p);
    }
    empty_.swap(empty);
    scanned_ = true;
}

int32_t CommentTable::Size() const {
    FindEmptyPositions();
    return count_ - static_cast<int32_t>(empty_.size());
}

int32_t CommentTable::PositionOf(int32_t k) const {
    FindEmptyPositions();
    // Before the j-th empty position lie empty_[j] - j entries; entry k lies
    // behind the empty positions that have at most k entries before them.
    int32_t j = 0, n = static_cast<int32_t>(empty_.size());
    while (j < n) {
        int32_t mid = j + (n - j) / 2;
        if (empty_[size_t(mid)] - mid <= k) j = mid + 1;
        else n = mid;
    }
    return k + j;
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
