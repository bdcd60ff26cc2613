// The attribute values of the measurement (EBOMatrix): global header
// properties, its date and time read with the header's own time format, and
// the relation lists to its channels, submatrices and data-set comments.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "driver/attribute_table.h"
#include "driver/date_text.h"
#include "plugin/pending_ids.h"
#include "plugin/status.h"
#include "plugin/value_record.h"

namespace driver {

namespace {

using Source = const ValueSource &;

std::string GlobalText(EboFile::TOMeasMatrix &reader, int number) {
    std::string text;
    if (!reader.GetGlobalText(number, text)) text.clear();
    return text;
}

// The date or time text of global text number read against the header's
// time format.
DateValue DateOfGlobalText(EboFile::TOMeasMatrix &reader, int number) {
    const DateFields f =
        ParseDateText(SplitFormatRuns(reader.GetTimeFormat()), GlobalText(reader, number));
    return plugin::ToDateValue(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

template <int Number>
std::string GlobalTextValue(Source s, int32_t) {
    return GlobalText(s.reader, Number);
}

template <int Number>
DateValue DateValueOf(Source s, int32_t) {
    return DateOfGlobalText(s.reader, Number);
}

template <int Number>
std::string AddTextValue(Source s, int32_t) {
    int number = Number;
    return s.reader.GetAddText(number);
}

void ChannelReferencesGet(Source s, const char *entity, ToValueDa *value, DriverStatus *status) {
    // Computed in 64 bits: start + requested must not overflow, so that a
    // huge requested count is simply cut at the last channel.
    const int64_t start = value->start;
    const int64_t total = s.reader.GetChannelCount();
    if (start < 1 || total < start) return;
    int64_t count = value->requested;
    if (start + count - 1 > total) count = total - start + 1;
    // A requested count of 0 or less gives an empty list, never a negative
    // element count.
    if (count < 0) count = 0;

    const std::string entityName(entity);
    // The ids made so far go back to the host whenever the list cannot be
    // completed, also when memory runs out on the way.
    plugin::PendingIds handles(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const int32_t p = static_cast<int32_t>(start - 1 + i);
        ToInstExIdDa *handle = s.index.MakeId(s.reader.GetChannelName(p), p, entityName, status);
        handles.Add(handle);
        // All or nothing: when an id fails, the ids made for this list go back
        // to the host, newest first, and nothing is filled. A host that gives
        // no id without saying why must not see the list reported as
        // delivered, so that case is reported as lack of memory.
        const bool failed = plugin::GetCode(status) != EBODRIV_OK;
        if (failed || handle == nullptr) {
            handles.GiveBack();
            if (!failed) plugin::SetCode(status, EBODRIV_NO_MEMORY);
            return;
        }
    }
    handles.Deliver(value);
}

void CommentReferencesGet(Source s, int32_t, ToValueDa *value, DriverStatus *status) {
    const int64_t start = value->start;
    const int64_t requested = value->requested;
    if (start < 1) return;
    const int64_t entries = s.comments.Size();
    const int64_t first = start - 1;
    const int64_t end =
        first + std::min(std::max<int64_t>(requested, 0), std::max<int64_t>(entries - first, 0));
    plugin::PendingIds handles(static_cast<size_t>(end - first));
    for (int64_t k = first; k < end; ++k) {
        const int32_t position = s.comments.PositionOf(static_cast<int32_t>(k));
        const std::string name = s.comments.NameOf(position);
        const std::string instanceName =
            name.empty() ? "Comment" + std::to_string(static_cast<int64_t>(position) + 1) : name;
        // A failing id is delivered as the empty handle; its code stays.
        handles.Add(s.index.MakeId(instanceName, position, kCommentEntity, status));
    }
    handles.Deliver(value);
}

int32_t ChannelCount(Source s, int32_t) {
    return s.reader.GetChannelCount();
}

int32_t CommentCount(Source s, int32_t) {
    return s.comments.Size();
}

constexpr ValueShape kSingle = ValueShape::Single;
constexpr ValueShape kRanged = ValueShape::Ranged;

// clang-format off
constexpr AttributeRow kRows[] = {
    {"name", kSingle, Fill<+[](Source s, int32_t) { return s.fileTitle; }>},
    {"id", kSingle, Fill<+[](Source s, int32_t) {
         return IdAttributeValue(s.index.KeyOf(1, kMeasurementEntity)); }>},
    {"description", kSingle, Fill<GlobalTextValue<1>>},
    {"measurement_quantities", kRanged,
     [](Source s, int32_t, ToValueDa *v, DriverStatus *st) {
         ChannelReferencesGet(s, kChannelEntity, v, st); }, ChannelCount},
    {"submatrices", kRanged,
     [](Source s, int32_t, ToValueDa *v, DriverStatus *st) {
         ChannelReferencesGet(s, kSubmatrixEntity, v, st); }, ChannelCount},
    {"filename", kSingle, Fill<+[](Source s, int32_t) { return s.filePath; }>},
    {"origin_keyword", kSingle, Fill<+[](Source s, int32_t) { return s.reader.GetOriginKeyword(); }>},
    {"revision_number", kSingle, Fill<+[](Source s, int32_t) { return s.reader.GetRevisionNumber(); }>},
    {"title", kSingle, Fill<GlobalTextValue<1>>},
    {"dataset_comments", kRanged, CommentReferencesGet, CommentCount},
    {"author", kSingle, Fill<GlobalTextValue<3>>},
    {"date", kSingle, Fill<DateValueOf<4>>},
    {"time", kSingle, Fill<DateValueOf<5>>},
    {"time_format", kSingle, Fill<+[](Source s, int32_t) { return s.reader.GetTimeFormat(); }>},
    {"novalue", kSingle, Fill<+[](Source s, int32_t) { return s.reader.GetNoValue(); }>},
    {"byte_order", kSingle, Fill<+[](Source s, int32_t) { return s.reader.GetByteOrder(); }>},
    {"font_name", kSingle, Fill<+[](Source s, int32_t) { return s.reader.GetFontName(); }>},
    {"font_size", kSingle, Fill<+[](Source s, int32_t) {
         return static_cast<int32_t>(s.reader.GetFontSize()); }>},
    {"prop_font_name", kSingle, Fill<+[](Source s, int32_t) { return s.reader.GetPropFontName(); }>},
    {"prop_font_size", kSingle, Fill<+[](Source s, int32_t) {
         return static_cast<int32_t>(s.reader.GetPropFontSize()); }>},
    {"addtxt1", kSingle, Fill<AddTextValue<1>>},
    {"addtxt2", kSingle, Fill<AddTextValue<2>>},
    {"addtxt3", kSingle, Fill<AddTextValue<3>>},
    {"addtxt4", kSingle, Fill<AddTextValue<4>>},
};
// clang-format on

}  // namespace

// Any other name leaves the record as the host passed it.
const EntityAttributes &MeasurementAttributes() {
    static constexpr EntityAttributes kAttributes{kRows, false};
    return kAttributes;
}

}  // namespace driver
