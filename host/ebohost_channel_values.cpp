// Reading channel values as a host does: values prints a range of one
// channel's values, export writes channels as CSV columns. Both follow the
// relations from the channel to its local column and its value sequence and
// read the values through IndGetValues in portions; an implicit column's
// values are computed from its two generation parameters.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ebohost_commands.h"
#include "ebohost_values.h"
#include "value_format.h"

#ifdef _WIN32
#include <io.h>
#define EBOHOST_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define EBOHOST_ISATTY(f) isatty(fileno(f))
#endif

namespace ebohost {
namespace {

// Values asked for per IndGetValues call.
constexpr int32_t kPortion = 65536;
// Reports message as a failure on stderr; answers false.
bool Refuse(const std::string &message) {
    Fail(kExitFailed, message);
    return false;
}

// Reads one attribute of an instance through IndGetValues.
class AttributeReader {
public:
    AttributeReader(CommandContext &ctx, EboDriver d) : ctx_(ctx), d_(d) {}

    // The record for attribute of id, start and requested as given; null
    // (after a report on stderr) when the driver answers an error.
    std::unique_ptr<HostValue> Get(ToInstExIdDa *id, const std::string &attribute,
                                   int32_t start = 1, int32_t requested = 1) {
        auto value = std::make_unique<HostValue>(ctx_.host(), attribute, start, requested);
        if (!Read(id, *value)) return nullptr;
        return value;
    }
    // IndGetValues into an existing record (so its block is reused).
    bool Read(ToInstExIdDa *id, HostValue &value) {
        StatusRecord st(ctx_.host());
        ctx_.api().IndGetValues(d_, id, value.ptr(), st.ptr());
        if (st.code() == EBODRIV_OK) return true;
        Fail(kExitFailed, std::string("IndGetValues for ") + value.record().attribute +
                              " answered " + DescribeCode(st.code()));
        return false;
    }
    // A text attribute as UTF-8.
    std::string Text(ToInstExIdDa *id, const std::string &attribute) {
        std::unique_ptr<HostValue> v = Get(id, attribute);
        if (!v || v->record().type != EBODRIV_DT_STRING || v->record().count < 1) return {};
        return ctx_.Text(static_cast<char *const *>(v->record().data)[0]);
    }

private:
    CommandContext &ctx_;
    EboDriver d_;
};

// The first instance reference of a record, or null.
ToInstExIdDa *FirstId(const HostValue *value) {
    if (value == nullptr || value->record().type != EBODRIV_DT_INSTANCE ||
        value->record().count < 1 || value->record().data == nullptr)
        return nullptr;
    return static_cast<ToInstExIdDa *const *>(value->record().data)[0];
}

// One channel's values as a host reaches them: from the channel through its
// local column to the value sequence, or to the two generation parameters of
// an implicit column.
class ChannelColumn {
public:
    ChannelColumn(CommandContext &ctx, EboDriver d) : ctx_(ctx), d_(d), reader_(ctx, d) {}
    ~ChannelColumn() { ReleaseIds(ctx_, {reinterpret_cast<uintptr_t>(channel_)}); }
    ChannelColumn(const ChannelColumn &) = delete;
    ChannelColumn &operator=(const ChannelColumn &) = delete;

    // Follows the relations of the channel at index; false after a report.
    bool Open(int32_t index) {
        StatusRecord st(ctx_.host());
        std::vector<uintptr_t> ids = GetIds(ctx_, d_, "EBOChannel", index, 1, st);
        if (st.code() != EBODRIV_OK || ids.empty()) {
            ReleaseIds(ctx_, ids);
            return Refuse("no channel " + std::to_string(index) + ": " + DescribeCode(st.code()));
        }
        channel_ = reinterpret_cast<ToInstExIdDa *>(ids[0]);
        name_ = reader_.Text(channel_, "name");
        unit_ = reader_.Text(channel_, "unit_string");
        localColumn_ = reader_.Get(channel_, "local_columns");
        ToInstExIdDa *column = FirstId(localColumn_.get());
        if (column == nullptr) return Refuse("channel " + name_ + " has no local column");
        if (reader_.Text(column, "sequence_representation") == "implicit_linear") {
            std::unique_ptr<HostValue> p = reader_.Get(column, "generation_parameters", 1, 2);
            if (!p || p->record().type != EBODRIV_DT_DOUBLE || p->record().count != 2)
                return Refuse("channel " + name_ + " has no generation parameters");
            implicit_ = true;
            startValue_ = static_cast<const double *>(p->record().data)[0];
            increment_ = static_cast<const double *>(p->record().data)[1];
            std::unique_ptr<HostValue> rows = reader_.Get(channel_, "no_of_values");
            if (!rows || rows->record().type != EBODRIV_DT_LONG || rows->record().count < 1)
                return Refuse("channel " + name_ + " has no value count");
            count_ = static_cast<const int32_t *>(rows->record().data)[0];
            return true;
        }
        sequenceRef_ = reader_.Get(column, "values");
        sequence_ = FirstId(sequenceRef_.get());
        if (sequence_ == nullptr) return Refuse("channel " + name_ + " has no value sequence");
        HostString attribute(ctx_.host(), "values");
        StatusRecord cst(ctx_.host());
        ctx_.api().IndCountValues(d_, sequence_, attribute.ptr(), &count_, cst.ptr());
        if (cst.code() != EBODRIV_OK)
            return Refuse("IndCountValues answered " + DescribeCode(cst.code()));
        portion_ = std::make_unique<HostValue>(ctx_.host(), "values", 1, kPortion);
        return true;
    }

    const std::string &name() const { return name_; }
    const std::string &unit() const { return unit_; }
    int32_t count() const { return count_; }

    // Values first ... first + n - 1 (first from 0, within count) into out;
    // false after a report.
    bool Read(int32_t first, int32_t n, double *out) {
        if (implicit_) {
            for (int32_t k = 0; k < n; ++k)
                out[k] = startValue_ + static_cast<double>(first + k) * increment_;
            return true;
        }
        ToValueDa *record = portion_->ptr();
        record->start = first + 1;
        record->requested = n;
        if (!reader_.Read(sequence_, *portion_)) return false;
        if (record->type != EBODRIV_DT_DOUBLE || record->count != n || record->data == nullptr)
            return Refuse("channel " + name_ + ": " + std::to_string(record->count) +
                          " values delivered for " + std::to_string(n));
        std::copy_n(static_cast<const double *>(record->data), n, out);
        return true;
    }

private:
    CommandContext &ctx_;
    EboDriver d_;
    AttributeReader reader_;
    ToInstExIdDa *channel_ = nullptr;
    std::unique_ptr<HostValue> localColumn_;  // holds the local column's id
    std::unique_ptr<HostValue> sequenceRef_;  // holds the value sequence's id
    ToInstExIdDa *sequence_ = nullptr;
    std::unique_ptr<HostValue> portion_;
    std::string name_, unit_;
    bool implicit_ = false;
    double startValue_ = 0.0, increment_ = 0.0;
    int32_t count_ = 0;
};

// The index of the channel that text names: its index from 0, or else its
// name; -1 after a report when there is no such channel.
int32_t FindChannel(CommandContext &ctx, EboDriver d, const std::string &text) {
    StatusRecord st(ctx.host());
    const int32_t count = CountOf(ctx, d, "EBOChannel", st);
    int32_t index = 0;
    if (ParseInt(text, index) && index >= 0 && index < count) return index;
    AttributeReader reader(ctx, d);
    for (int32_t skip = 0; skip < count; skip += 256) {
        std::vector<uintptr_t> ids = GetIds(ctx, d, "EBOChannel", skip, 256, st);
        int32_t found = -1;
        for (size_t i = 0; i < ids.size() && found < 0; ++i)
            if (reader.Text(reinterpret_cast<ToInstExIdDa *>(ids[i]), "name") == text)
                found = skip + static_cast<int32_t>(i);
        ReleaseIds(ctx, ids);
        if (found >= 0) return found;
        if (ids.empty()) break;
    }
    Fail(kExitFailed, "no channel " + text + " (of " + std::to_string(count) + ")");
    return -1;
}

// Progress of a long export on stderr, shown only when stderr is a terminal
// and only once the export has taken a moment.
class Progress {
public:
    explicit Progress(int64_t total)
        : total_(total),
          enabled_(EBOHOST_ISATTY(stderr) != 0),
          begin_(std::chrono::steady_clock::now()) {}
    ~Progress() {
        if (shown_) std::fprintf(stderr, "\r%*s\r", 40, "");
    }
    void Update(int64_t done) {
        if (!enabled_ || total_ <= 0) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - begin_ < std::chrono::milliseconds(500)) return;
        const int percent = static_cast<int>(done * 100 / total_);
        if (shown_ && percent == percent_) return;
        percent_ = percent;
        shown_ = true;
        std::fprintf(stderr, "\rexport: %3d%% (%lld of %lld rows)", percent,
                     static_cast<long long>(done), static_cast<long long>(total_));
        std::fflush(stderr);
    }

private:
    int64_t total_;
    bool enabled_;
    std::chrono::steady_clock::time_point begin_;
    bool shown_ = false;
    int percent_ = -1;
};

}  // namespace

int RunValues(CommandContext &ctx, const std::vector<std::string> &args) {
    int32_t start = 1, requested = -1;
    if (args.size() > 2 && (!ParseInt(args[2], start) || start < 1))
        return Fail(kExitUsage, "START must be a number from 1 on: " + args[2]);
    if (args.size() > 3 && (!ParseInt(args[3], requested) || requested < 0))
        return Fail(kExitUsage, "COUNT must be a number from 0 on: " + args[3]);

    OpenedDriver driver(ctx);
    if (!driver.Open(args[0], true)) return kExitFailed;
    const int32_t index = FindChannel(ctx, driver.get(), args[1]);
    if (index < 0) return kExitFailed;
    ChannelColumn column(ctx, driver.get());
    if (!column.Open(index)) return kExitFailed;

    // The range start ... start + requested - 1, cut at the last value.
    const int64_t first = static_cast<int64_t>(start) - 1;
    int64_t end = column.count();
    if (requested >= 0) end = std::min<int64_t>(end, first + requested);
    std::vector<double> values(kPortion);
    for (int64_t i = first; i < end; i += kPortion) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(kPortion, end - i));
        if (!column.Read(static_cast<int32_t>(i), n, values.data())) return kExitFailed;
        for (int32_t k = 0; k < n; ++k) {
            const double v = values[static_cast<size_t>(k)];
            std::printf("%lld\t%s\n", static_cast<long long>(i + k + 1),
                        IsNoValue(v) ? "(no value)" : FormatDouble(v).c_str());
        }
    }
    return kExitOk;
}

int RunExport(CommandContext &ctx, const std::vector<std::string> &args) {
    OpenedDriver driver(ctx);
    if (!driver.Open(args[0], true)) return kExitFailed;

    // The channels named, or every channel.
    std::vector<int32_t> indexes;
    if (args.size() > 1) {
        for (size_t i = 1; i < args.size(); ++i) {
            const int32_t index = FindChannel(ctx, driver.get(), args[i]);
            if (index < 0) return kExitFailed;
            indexes.push_back(index);
        }
    } else {
        StatusRecord st(ctx.host());
        const int32_t count = CountOf(ctx, driver.get(), "EBOChannel", st);
        for (int32_t i = 0; i < count; ++i) indexes.push_back(i);
    }
    if (indexes.empty()) return Fail(kExitFailed, "the file has no channels");

    std::vector<std::unique_ptr<ChannelColumn>> columns;
    int64_t rows = 0;
    for (int32_t index : indexes) {
        columns.push_back(std::make_unique<ChannelColumn>(ctx, driver.get()));
        if (!columns.back()->Open(index)) return kExitFailed;
        rows = std::max<int64_t>(rows, columns.back()->count());
    }

    // Header: "name [unit]" per column.
    std::string line;
    for (size_t c = 0; c < columns.size(); ++c) {
        std::string title = columns[c]->name();
        const std::string &unit = columns[c]->unit();
        if (unit.find_first_not_of(' ') != std::string::npos) title += " [" + unit + "]";
        if (c > 0) line += ',';
        line += CsvField(title);
    }
    std::printf("%s\n", line.c_str());

    // Rows in portions: each column reads its part of the portion; a column
    // that has ended, and a no-value, leave their cell empty. A channel whose
    // values cannot be read (reported once) keeps its column empty, so that
    // the others are still exported; the exit code then says so.
    Progress progress(rows);
    std::vector<std::vector<double>> portion(columns.size(), std::vector<double>(kPortion));
    std::vector<bool> failed(columns.size(), false);
    for (int64_t row = 0; row < rows; row += kPortion) {
        const int64_t n = std::min<int64_t>(kPortion, rows - row);
        std::vector<int64_t> have(columns.size(), 0);
        for (size_t c = 0; c < columns.size(); ++c) {
            if (failed[c]) continue;
            have[c] = std::clamp<int64_t>(columns[c]->count() - row, 0, n);
            if (have[c] > 0 &&
                !columns[c]->Read(static_cast<int32_t>(row), static_cast<int32_t>(have[c]),
                                  portion[c].data())) {
                Fail(kExitFailed, "channel " + columns[c]->name() + ": its column stays empty");
                failed[c] = true;
                have[c] = 0;
            }
        }
        for (int64_t k = 0; k < n; ++k) {
            line.clear();
            for (size_t c = 0; c < columns.size(); ++c) {
                if (c > 0) line += ',';
                const double v = portion[c][static_cast<size_t>(k)];
                if (k < have[c] && !IsNoValue(v)) line += FormatDouble(v);
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        progress.Update(row + n);
    }
    return std::find(failed.begin(), failed.end(), true) != failed.end() ? kExitFailed : kExitOk;
}

}  // namespace ebohost
