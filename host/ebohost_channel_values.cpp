// Reading channel values as a host does: values prints a range of one
// channel's values, channels lists every channel with its layout and extent
// (export: export_command.cpp). All follow the relations from
// the channel to its local column and its value sequence (ebohost_channel.h).
#include "ebohost_attributes.h"
#include "ebohost_channel.h"
#include "ebohost_commands.h"
#include "time_base.h"
#include "value_format.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ebohost {
namespace {

// The fields that identify a channel, shared by values and channels so that both name them alike
// in JSON.
Json ChannelJson(const ChannelColumn &c) {
    return {{"index", c.index()}, {"name", c.name()}, {"unit", c.unit()}, {"format", c.format()}};
}

// The file name of a path, for a table cell.
std::string BaseName(const std::string &path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

// Checks its numbers before it opens the driver, then reads the range in portions and prints as it
// goes, or collects the values for one JSON document.
int RunValues(CommandContext &ctx, const std::vector<std::string> &args) {
    // A requested of -1 stands for all values up to the end; a COUNT of 0 is valid and prints
    // none.
    int32_t start = 1, requested = -1;
    if (args.size() > 2 && (!ParseInt(args[2], start) || start < 1))
        return Fail(kExitUsage, "START must be a number from 1 on: " + args[2]);
    if (args.size() > 3 && (!ParseInt(args[3], requested) || requested < 0))
        return Fail(kExitUsage, "COUNT must be a number from 0 on: " + args[3]);

    OpenedDriver driver(ctx);
    if (!driver.Open(args[0], true)) return kExitFailed;
    const int32_t index = FindChannel(ctx, driver.get(), args[1]);
    if (index < 0) return kExitUsage;
    ChannelColumn column(ctx, driver.get());
    if (!column.Open(index, args[0])) return kExitFailed;

    // Without a data file the command stops before any output. A short file is handled further
    // down: its values are printed first and the failure follows.
    if (column.data_missing()) return Fail(kExitFailed, column.DataProblemReport());

    // The range start ... start + requested - 1, cut at the last value;
    // positions past the end of a short data file have no value.
    const int64_t first = static_cast<int64_t>(start) - 1;
    int64_t end = column.count();
    if (requested >= 0) end = std::min<int64_t>(end, first + requested);
    // With 100 values of which the file holds 60, START 51 and COUNT 20 give first 50, end 70 and
    // readable 60: ten values are read and ten have none.
    const int64_t readable = std::min<int64_t>(end, column.available());
    Json values = Json::array();
    std::vector<double> portion(kPortion);
    for (int64_t i = first; i < end; i += kPortion) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(kPortion, end - i));
        // How much of this portion the file can deliver, from none (the portion starts past
        // readable) to all n.
        const int32_t held = static_cast<int32_t>(std::clamp<int64_t>(readable - i, 0, n));
        if (held > 0 && !column.Read(static_cast<int32_t>(i), held, portion.data()))
            return kExitFailed;
        // The buffer still holds the portion before, so the part that was not read has to be
        // overwritten.
        std::fill(portion.begin() + held, portion.begin() + n, kDoubleNoValue);
        for (int32_t k = 0; k < n; ++k) {
            const double v = portion[static_cast<size_t>(k)];
            if (ctx.json) {
                // JSON gets the plain double and null for no value, whereas the text output goes
                // through the channel's Format.
                values.push_back(IsNoValue(v) ? Json(nullptr) : Json(v));
                continue;
            }
            const std::string text = column.Format(v);
            std::printf("%lld\t%s\n", static_cast<long long>(i + k + 1),
                        text.empty() ? "(no value)" : text.c_str());
        }
    }
    if (ctx.json)
        PrintJson({{"file", ArgumentText(args[0])},
                   {"channel", ChannelJson(column)},
                   {"first", start},
                   {"values", values}});
    // The range reached past what the file holds, so the exit code reports failure even though the
    // lines are already printed.
    if (end > readable) return Fail(kExitFailed, column.DataProblemReport());
    return kExitOk;
}

// Works in two passes: all channels are opened and measured first, since a channel's time base
// depends on the others, and then printed. One channel that cannot be opened ends the command
// without a table.
int RunChannels(CommandContext &ctx, const std::vector<std::string> &args) {
    OpenedDriver driver(ctx);
    if (!driver.Open(args[0], true)) return kExitFailed;
    StatusRecord st(ctx.host());
    const int32_t count = CountOf(ctx, driver.get(), "EBOChannel", st);
    if (st.code() != EBODRIV_OK)
        return Fail(kExitFailed, "IndCountInstances answered " + DescribeCode(st.code()));

    // The flags tell a real 0.0 from an unknown value. The column sits behind a pointer because it
    // can be neither copied nor moved when the vector grows.
    struct Row {
        std::unique_ptr<ChannelColumn> column;
        double minimum = 0.0, maximum = 0.0;
        bool haveExtent = false;
        double step = 0.0;
        bool haveStep = false;
    };
    // Declared after driver, so the columns are destroyed before it. A row's position equals its
    // channel index, which the time base lookup relies on.
    std::vector<Row> rows;
    for (int32_t i = 0; i < count; ++i) {
        Row row;
        row.column = std::make_unique<ChannelColumn>(ctx, driver.get());
        if (!row.column->Open(i, args[0])) return kExitFailed;
        // The column keeps its own id private, so a second one is fetched for the two attributes
        // and released below.
        ToInstExIdDa *id = InstanceAt(ctx, driver.get(), "EBOChannel", i, st);
        if (id != nullptr) {
            AttributeReading lo = ReadAttribute(ctx, driver.get(), id, "minimum", 1);
            AttributeReading hi = ReadAttribute(ctx, driver.get(), id, "maximum", 1);
            // Both ends must be one number each; otherwise the row has no extent rather than half
            // of one.
            row.haveExtent = lo.values.size() == 1 && hi.values.size() == 1 &&
                             lo.values[0].is_number() && hi.values[0].is_number();
            if (row.haveExtent) {
                row.minimum = lo.values[0].get<double>();
                row.maximum = hi.values[0].get<double>();
            }
            ReleaseIds(ctx, {reinterpret_cast<uintptr_t>(id)});
        }
        // The step of a time axis: the increment of an implicit column, else
        // the distance of its first two values.
        if (row.column->implicit()) {
            row.step = row.column->increment();
            row.haveStep = true;
        } else if (row.column->is_time() && row.column->available() >= 2) {
            double two[2];
            // A failed read is reported on stderr by Read but leaves just the step empty; the
            // command goes on.
            if (row.column->Read(0, 2, two) && !IsNoValue(two[0]) && !IsNoValue(two[1])) {
                row.step = two[1] - two[0];
                row.haveStep = true;
            }
        }
        rows.push_back(std::move(row));
    }
    std::vector<ChannelColumn *> all;
    for (Row &row : rows) all.push_back(row.column.get());
    const std::vector<int32_t> bases = TimeBases(all, IsChannelList(args[0]));
    // A channel that is its own time base is shown without one. With bases 0, 0, 2 channel 1 gets
    // 0, while channels 0 and 2 get -1.
    auto timeBase = [&](const Row &row) {
        const int32_t base = bases[static_cast<size_t>(row.column->index())];
        return base == row.column->index() ? -1 : base;
    };

    if (ctx.json) {
        Json list = Json::array();
        for (const Row &row : rows) {
            const ChannelColumn &c = *row.column;
            Json j = ChannelJson(c);
            j["values"] = c.count();
            j["minimum"] = row.haveExtent ? Json(row.minimum) : Json(nullptr);
            j["maximum"] = row.haveExtent ? Json(row.maximum) : Json(nullptr);
            j["time_step"] = row.haveStep ? Json(row.step) : Json(nullptr);
            const int32_t base = timeBase(row);
            j["time_base"] = base >= 0 ? Json(base) : Json(nullptr);
            j["data_file"] = c.data_file().empty() ? Json(nullptr) : Json(c.data_file());
            j["data_problem"] = c.data_problem().empty() ? Json(nullptr) : Json(c.data_problem());
            list.push_back(j);
        }
        PrintJson({{"file", ArgumentText(args[0])}, {"channels", list}});
    } else {
        TextTable table({{"index", TextTable::kRight},
                         {"name"},
                         {"unit"},
                         {"type"},
                         {"values", TextTable::kRight},
                         {"minimum", TextTable::kRight},
                         {"maximum", TextTable::kRight},
                         {"time step", TextTable::kRight},
                         {"time base"},
                         {"data file"}});
        for (const Row &row : rows) {
            const ChannelColumn &c = *row.column;
            const int32_t base = timeBase(row);
            // The table shows the bare file name to stay narrow; the JSON output carries the path
            // as the channel gives it.
            std::string file = c.data_file().empty() ? std::string() : BaseName(c.data_file());
            if (!c.data_problem().empty()) file += " (" + c.data_problem() + ")";
            // The extent goes through the channel's Format, so minimum and maximum look like the
            // values that the values command prints.
            table.AddRow({std::to_string(c.index()), c.name(), c.unit(), c.format(),
                          std::to_string(c.count()), row.haveExtent ? c.Format(row.minimum) : "",
                          row.haveExtent ? c.Format(row.maximum) : "",
                          // a difference of two computed values: its own
                          // rounding is larger still
                          row.haveStep ? FormatComputed(row.step, 10) : "",
                          base >= 0 ? rows[static_cast<size_t>(base)].column->name() : "", file});
        }
        table.Print(stdout);
    }
    // Problems with data files are part of the listing and do not change the exit code.
    return kExitOk;
}

}  // namespace ebohost
