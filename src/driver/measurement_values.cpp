// The attribute values of the measurement (EBOMatrix): global header
// properties, its date and time read with the header's own time format, and
// the relation lists to its channels, submatrices and data-set comments.
#include "driver/application_entity.h"
#include "driver/date_text.h"
#include "driver/meas_file_driver.h"
#include "platform/ascii.h"
#include "plugin/host_services.h"
#include "plugin/pending_ids.h"
#include "plugin/status.h"
#include "plugin/value_record.h"

#include <cstdint>
#include <vector>

namespace driver {

namespace {

std::string GlobalText(EboFile::TOMeasMatrix &reader, int number) {
    std::string text;
    if (!reader.GetGlobalText(number, text)) text.clear();
    return text;
}

std::string AddText(EboFile::TOMeasMatrix &reader, int number) {
    return reader.GetAddText(number);
}

// The date or time text of global text number read against the header's
// time format.
DateValue DateOfGlobalText(EboFile::TOMeasMatrix &reader, int number) {
    const DateFields f =
        ParseDateText(SplitFormatRuns(reader.GetTimeFormat()), GlobalText(reader, number));
    return plugin::ToDateValue(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

}  // namespace

void ToMeasFileDriver::MeasurementValuesGet(ToValueDa *value, DriverStatus *status) {
    const std::string attribute = platform::ToLowerAscii(plugin::TextOf(value->attribute));

    // The relation lists are ranged: they answer for any start.
    if (attribute == "measurement_quantities")
        return ChannelReferencesGet(kChannelEntity, value, status);
    if (attribute == "submatrices") return ChannelReferencesGet(kSubmatrixEntity, value, status);
    if (attribute == "dataset_comments") return CommentReferencesGet(value, status);

    // Every other attribute has exactly one value, delivered only for start 1.
    if (value->start != 1) return;
    EboFile::TOMeasMatrix &r = *reader_;
    using plugin::FillValue;
    if (attribute == "name") {
        FillValue(value, fileTitle_);
    } else if (attribute == "id") {
        FillValue(value, IdAttributeValue(KeyOf(1, kMeasurementEntity)));
    } else if (attribute == "description" || attribute == "title") {
        FillValue(value, GlobalText(r, 1));
    } else if (attribute == "author") {
        FillValue(value, GlobalText(r, 3));
    } else if (attribute == "date") {
        FillValue(value, DateOfGlobalText(r, 4));
    } else if (attribute == "time") {
        FillValue(value, DateOfGlobalText(r, 5));
    } else if (attribute == "filename") {
        FillValue(value, filePath_);
    } else if (attribute == "origin_keyword") {
        FillValue(value, r.GetOriginKeyword());
    } else if (attribute == "revision_number") {
        FillValue(value, r.GetRevisionNumber());
    } else if (attribute == "time_format") {
        FillValue(value, r.GetTimeFormat());
    } else if (attribute == "novalue") {
        FillValue(value, r.GetNoValue());
    } else if (attribute == "byte_order") {
        FillValue(value, r.GetByteOrder());
    } else if (attribute == "font_name") {
        FillValue(value, r.GetFontName());
    } else if (attribute == "font_size") {
        FillValue(value, static_cast<int32_t>(r.GetFontSize()));
    } else if (attribute == "prop_font_name") {
        FillValue(value, r.GetPropFontName());
    } else if (attribute == "prop_font_size") {
        FillValue(value, static_cast<int32_t>(r.GetPropFontSize()));
    } else if (attribute == "addtxt1") {
        FillValue(value, AddText(r, 1));
    } else if (attribute == "addtxt2") {
        FillValue(value, AddText(r, 2));
    } else if (attribute == "addtxt3") {
        FillValue(value, AddText(r, 3));
    } else if (attribute == "addtxt4") {
        FillValue(value, AddText(r, 4));
    }
    // Any other name: the record stays as the host passed it.
}

void ToMeasFileDriver::ChannelReferencesGet(const char *entity, ToValueDa *value,
                                            DriverStatus *status) {
    // Computed in 64 bits: start + requested must not overflow, so that a
    // huge requested count is simply cut at the last channel.
    const int64_t start = value->start;
    const int64_t total = reader_->GetChannelCount();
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
        ToInstExIdDa *handle = MakeInstanceId(reader_->GetChannelName(p), p, entityName, status);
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

void ToMeasFileDriver::CommentReferencesGet(ToValueDa *value, DriverStatus *status) {
    const int64_t start = value->start;
    const int64_t requested = value->requested;
    if (start < 1) return;
    plugin::PendingIds handles(comments_.size());
    int64_t skip = start - 1;
    for (const auto &[position, entry] : comments_) {
        if (static_cast<int64_t>(handles.Size()) >= requested) break;
        if (skip > 0) {
            --skip;
            continue;
        }
        const std::string &name = entry.first;
        const std::string instanceName =
            name.empty() ? "Comment" + std::to_string(static_cast<int64_t>(position) + 1) : name;
        // A failing id is delivered as the empty handle; its code stays.
        handles.Add(MakeInstanceId(instanceName, position, kCommentEntity, status));
    }
    handles.Deliver(value);
}

}  // namespace driver
