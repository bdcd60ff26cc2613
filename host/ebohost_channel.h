// One channel's values as a host reaches them: from the channel through its
// local column to the value sequence, read through IndGetValues in
// portions, or computed from the two generation parameters of an implicit
// column. Also what the channel's data file holds, checked against what the
// header says it should hold. Used by values, export and channels.
#pragma once

#include "ebohost_commands.h"
#include "ebohost_file_check.h"
#include "ebohost_values.h"

#include <memory>
#include <string>

namespace ebohost {

// Values asked for per IndGetValues call.
constexpr int32_t kPortion = 65536;

class ChannelColumn {
public:
    ChannelColumn(CommandContext &ctx, EboDriver d) : ctx_(ctx), d_(d) {}
    ~ChannelColumn();
    ChannelColumn(const ChannelColumn &) = delete;
    ChannelColumn &operator=(const ChannelColumn &) = delete;

    // Follows the relations of the channel at index; false after a report.
    // measurementPath: the file the driver opened (its type tells how the
    // channel's data file is laid out).
    bool Open(int32_t index, const std::string &measurementPath);

    int32_t index() const { return index_; }
    const std::string &name() const { return name_; }  // UTF-8, as all texts here
    const std::string &unit() const { return unit_; }
    const std::string &format() const { return format_; }  // REAL32, INT16, ... ("" for none)
    const std::string &display() const { return display_; }
    const std::string &data_file() const { return dataFile_; }
    int32_t count() const { return count_; }
    // Values the data file holds (count() unless the file is missing or short).
    int32_t available() const { return available_; }
    // The data file is missing, or none is named: no value can be read.
    bool data_missing() const { return dataMissing_; }
    // What is wrong with the data file ("is missing", "holds 10 of 20
    // values ..."); empty when nothing is.
    const std::string &data_problem() const { return dataProblem_; }
    // "channel NAME: data file PATH PROBLEM", for reports.
    std::string DataProblemReport() const;
    bool implicit() const { return implicit_; }
    // Values the driver or this host computes (implicit columns, the time
    // channels an MME list gets) rather than reads from a file.
    bool computed() const { return computed_; }
    // A time axis: an implicit column or a channel displayed as time.
    bool is_time() const;
    // Start value and increment of an implicit column.
    double start_value() const { return startValue_; }
    double increment() const { return increment_; }

    // Values first ... first + n - 1 (first from 0, within count) into out;
    // false after a report.
    bool Read(int32_t first, int32_t n, double *out);
    // A value of this channel as text: its no-value as empty, a REAL32 value
    // as the float it is, a computed value without the rounding of its sum.
    std::string Format(double v) const;

private:
    std::string Text(ToInstExIdDa *id, const char *attribute);
    int32_t Long(ToInstExIdDa *id, const char *attribute);
    void CheckDataFile(const std::string &measurementPath);

    CommandContext &ctx_;
    EboDriver d_;
    int32_t index_ = -1;
    ToInstExIdDa *channel_ = nullptr;
    std::unique_ptr<HostValue> localColumn_;  // holds the local column's id
    std::unique_ptr<HostValue> sequenceRef_;  // holds the value sequence's id
    ToInstExIdDa *sequence_ = nullptr;
    std::unique_ptr<HostValue> portion_;
    std::string name_, unit_, format_, display_, dataFile_, dataProblem_;
    bool implicit_ = false, computed_ = false, singlePrecision_ = false, dataMissing_ = false;
    double startValue_ = 0.0, increment_ = 0.0;
    int32_t count_ = 0, available_ = 0;
};

// The index of the channel that text names: its index from 0, or else its
// name (as printed, UTF-8); -1 after a report listing the channels when
// there is no such channel (code kExitUsage).
int32_t FindChannel(CommandContext &ctx, EboDriver d, const std::string &text);

// Progress of a long piece of work on stderr, shown only when stderr is a
// terminal and only once the work has taken a moment.
class Progress {
public:
    Progress(const char *what, int64_t total);
    ~Progress();
    void Update(int64_t done);

private:
    const char *what_;
    int64_t total_;
    bool enabled_;
    int64_t begin_;  // steady clock, milliseconds
    bool shown_ = false;
    int percent_ = -1;
};

}  // namespace ebohost
