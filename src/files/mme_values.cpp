// TOMMEMatrix: channel values. A channel file is read on the first request
// for its values, in large chunks through LineSource, and its numbers are
// kept as doubles until the channel is unloaded or the list is read again.
#include <algorithm>
#include <new>
#include <stdexcept>

#include "files/line_source.h"
#include "files/mme_line.h"
#include "files/mme_reader.h"
#include "platform/numeric_locale.h"

namespace EboFile {

namespace {

double TimeAt(const oMMEChannelHeader &record, int i) {
    return record.startTime + static_cast<double>(i) * record.sampleInterval;
}

void ResetExtent(oMMEChannelHeader &record) {
    record.minimum = DBL_MAX;
    record.maximum = -DBL_MAX;
}

void Release(oMMEChannelHeader &record) {
    std::vector<double>().swap(record.values);
    record.loaded = false;
    ResetExtent(record);
}

}  // namespace

bool TOMMEMatrix::LoadChannelValues(int ch) {
    if (!HasRecord(ch) || !CheckChannelDatFile(ch)) return false;
    oMMEChannelHeader &record = channels_[size_t(ch)];
    platform::NumericLocaleGuard locale;
    LineSource file;
    if (!file.Open(record.dataFileName)) return false;
    Release(record);
    try {
        const size_t wanted = record.sampleCount > 0 ? size_t(record.sampleCount) : 0;
        // Every data line takes at least two bytes, so the file's size bounds
        // what the array can receive whatever count the header claims.
        int64_t size = file.FileSize();
        size_t bound = size >= 0 ? size_t(std::min<int64_t>(size / 2 + 1, int64_t(wanted))) : 0;
        std::vector<double> values;
        values.reserve(std::max<size_t>(bound, 1));
        double minimum = DBL_MAX, maximum = -DBL_MAX;
        std::string_view line;
        while (values.size() < wanted && file.NextLine(line)) {
            if (line.empty() || IsMmeKeyLine(line)) continue;
            double v;
            if (!MmeDataLineNumber(line, v)) {
                if (IsMmeCommentDataLine(line)) continue;
                v = kMmeNoValue;  // a data line without a number
            } else if (v != kMmeNoValue) {
                if (v <= minimum) minimum = v;
                if (v >= maximum) maximum = v;
            }
            values.push_back(v);
        }
        record.values = std::move(values);
        record.minimum = minimum;
        record.maximum = maximum;
        record.loaded = true;
    } catch (const std::bad_alloc &) {
        Release(record);
        return false;
    } catch (const std::length_error &) {
        Release(record);
        return false;
    }
    return true;
}

double TOMMEMatrix::GetValue(int ch, int i) {
    if (!HasRecord(ch) || i < 0 || i >= channels_[size_t(ch)].sampleCount) return 0.0;
    oMMEChannelHeader &record = channels_[size_t(ch)];
    if (record.isTimeChannel) return TimeAt(record, i);
    if (!record.loaded && !LoadChannelValues(ch)) return 0.0;
    return size_t(i) < record.values.size() ? record.values[size_t(i)] : kMmeNoValue;
}

bool TOMMEMatrix::SetValue(int, int, double) {
    return false;
}

const double *TOMMEMatrix::GetValues(int ch) {
    if (!HasRecord(ch)) return nullptr;
    oMMEChannelHeader &record = channels_[size_t(ch)];
    const size_t count = record.sampleCount > 0 ? size_t(record.sampleCount) : 0;
    try {
        if (record.isTimeChannel) {
            // The time axis as a value sequence: start + i × interval.
            if (!record.loaded) {
                record.values.resize(std::max<size_t>(count, 1));
                for (size_t i = 0; i < count; ++i) record.values[i] = TimeAt(record, int(i));
                record.values.resize(count);
                record.loaded = true;
            }
            return record.values.data();
        }
        if (!record.loaded && !LoadChannelValues(ch)) return nullptr;
        // The array covers every sample; places past the last data line are
        // no-values.
        if (record.values.size() < count) record.values.resize(count, kMmeNoValue);
        return record.values.data();
    } catch (const std::bad_alloc &) {
        Release(record);
    } catch (const std::length_error &) {
        Release(record);
    }
    return nullptr;
}

bool TOMMEMatrix::ReadValues(int ch, int first, int count, double *out) {
    if (!HasRecord(ch) || out == nullptr || first < 0 || count < 0) return false;
    oMMEChannelHeader &record = channels_[size_t(ch)];
    if (int64_t(first) + count > record.sampleCount) return false;
    if (record.isTimeChannel) {
        for (int k = 0; k < count; ++k) out[k] = TimeAt(record, first + k);
        return true;
    }
    if (!record.loaded && !LoadChannelValues(ch)) return false;
    const size_t have = record.values.size();
    for (int k = 0; k < count; ++k) {
        size_t i = size_t(first) + size_t(k);
        out[k] = i < have ? record.values[i] : kMmeNoValue;
    }
    return true;
}

bool TOMMEMatrix::GetChannelExtend(int ch, double &min, double &max, int first, int last) {
    if (!HasRecord(ch)) return false;
    oMMEChannelHeader &record = channels_[size_t(ch)];
    const int lastIndex = record.sampleCount - 1;
    int from = first == -1 ? 0 : first;
    int to = last == -1 ? lastIndex : last;
    from = std::clamp(from, 0, std::max(lastIndex, 0));
    to = std::clamp(to, 0, std::max(lastIndex, 0));
    min = DBL_MAX;
    max = -DBL_MAX;
    if (lastIndex < 0 || from > to) return true;  // no values in the range

    if (record.isTimeChannel) {
        // First and last time of the range; a negative interval swaps them.
        double a = TimeAt(record, from), b = TimeAt(record, to);
        min = std::min(a, b);
        max = std::max(a, b);
        return true;
    }
    if (!record.loaded && !LoadChannelValues(ch)) return true;  // a channel without values
    if (from == 0 && to == lastIndex) {
        min = record.minimum;
        max = record.maximum;
        return true;
    }
    const size_t end = std::min(size_t(to) + 1, record.values.size());
    for (size_t i = size_t(from); i < end; ++i) {
        double v = record.values[i];
        if (v == kMmeNoValue) continue;
        if (v <= min) min = v;
        if (v >= max) max = v;
    }
    return true;
}

bool TOMMEMatrix::UnloadChannel(int ch) {
    if (!HasRecord(ch)) return false;
    Release(channels_[size_t(ch)]);
    return true;
}

bool TOMMEMatrix::UnloadAllChannels() {
    for (int ch = 0; ch < GetChannelCount(); ++ch) UnloadChannel(ch);
    return true;
}

}  // namespace EboFile
