// Reading channel values as a host does: values prints a range of one
// channel's values, export writes channels as CSV columns, channels lists
// every channel with its layout and extent. All follow the relations from
// the channel to its local column and its value sequence (ebohost_channel.h).
#include "ebohost_attributes.h"
#include "ebohost_channel.h"
#include "ebohost_commands.h"
#include "value_format.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ebohost {
namespace {

Json ChannelJson(const ChannelColumn &c) {
    return {{"index", c.index()}, {"name", c.name()}, {"unit", c.unit()}, {"format", c.format()}};
}

// The file name of a path, for a table cell.
std::string BaseName(const std::string &path) {
    return std::filesystem::path(path).filename().string();
}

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
    if (index < 0) return kExitUsage;
    ChannelColumn column(ctx, driver.get());
    if (!column.Open(index, args[0])) return kExitFailed;

    if (column.data_missing()) return Fail(kExitFailed, column.DataProblemReport());

    // The range start ... start + requested - 1, cut at the last value;
    // positions past the end of a short data file have no value.
    const int64_t first = static_cast<int64_t>(start) - 1;
    int64_t end = column.count();
    if (requested >= 0) end = std::min<int64_t>(end, first + requested);
    const int64_t readable = std::min<int64_t>(end, column.available());
    Json values = Json::array();
    std::vector<double> portion(kPortion);
    for (int64_t i = first; i < end; i += kPortion) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(kPortion, end - i));
        const int32_t held = static_cast<int32_t>(std::clamp<int64_t>(readable - i, 0, n));
        if (held > 0 && !column.Read(static_cast<int32_t>(i), held, portion.data()))
            return kExitFailed;
        std::fill(portion.begin() + held, portion.begin() + n, kDoubleNoValue);
        for (int32_t k = 0; k < n; ++k) {
            const double v = portion[static_cast<size_t>(k)];
            if (ctx.json) {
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
    if (end > readable) return Fail(kExitFailed, column.DataProblemReport());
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
            if (index < 0) return kExitUsage;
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
    bool incomplete = false;
    for (int32_t index : indexes) {
        columns.push_back(std::make_unique<ChannelColumn>(ctx, driver.get()));
        if (!columns.back()->Open(index, args[0])) return kExitFailed;
        rows = std::max<int64_t>(rows, columns.back()->count());
        // A column ends where its data file ends; the others go on.
        if (!columns.back()->data_problem().empty()) {
            Fail(kExitFailed, columns.back()->DataProblemReport() +
                                  (columns.back()->available() > 0
                                       ? "; its column ends after " +
                                             std::to_string(columns.back()->available()) +
                                             " values"
                                       : "; its column stays empty"));
            incomplete = true;
        }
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
    Progress progress("export", rows);
    std::vector<std::vector<double>> portion(columns.size(), std::vector<double>(kPortion));
    std::vector<bool> failed(columns.size(), false);
    for (int64_t row = 0; row < rows; row += kPortion) {
        const int64_t n = std::min<int64_t>(kPortion, rows - row);
        std::vector<int64_t> have(columns.size(), 0);
        for (size_t c = 0; c < columns.size(); ++c) {
            if (failed[c]) continue;
            have[c] = std::clamp<int64_t>(columns[c]->available() - row, 0, n);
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
                if (k < have[c]) line += columns[c]->Format(portion[c][static_cast<size_t>(k)]);
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        progress.Update(row + n);
    }
    incomplete = incomplete || std::find(failed.begin(), failed.end(), true) != failed.end();
    return incomplete ? kExitFailed : kExitOk;
}

int RunChannels(CommandContext &ctx, const std::vector<std::string> &args) {
    OpenedDriver driver(ctx);
    if (!driver.Open(args[0], true)) return kExitFailed;
    StatusRecord st(ctx.host());
    const int32_t count = CountOf(ctx, driver.get(), "EBOChannel", st);
    if (st.code() != EBODRIV_OK)
        return Fail(kExitFailed, "IndCountInstances answered " + DescribeCode(st.code()));

    struct Row {
        std::unique_ptr<ChannelColumn> column;
        double minimum = 0.0, maximum = 0.0;
        bool haveExtent = false;
        double step = 0.0;
        bool haveStep = false;
    };
    std::vector<Row> rows;
    for (int32_t i = 0; i < count; ++i) {
        Row row;
        row.column = std::make_unique<ChannelColumn>(ctx, driver.get());
        if (!row.column->Open(i, args[0])) return kExitFailed;
        ToInstExIdDa *id = InstanceAt(ctx, driver.get(), "EBOChannel", i, st);
        if (id != nullptr) {
            AttributeReading lo = ReadAttribute(ctx, driver.get(), id, "minimum", 1);
            AttributeReading hi = ReadAttribute(ctx, driver.get(), id, "maximum", 1);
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
            if (row.column->Read(0, 2, two) && !IsNoValue(two[0]) && !IsNoValue(two[1])) {
                row.step = two[1] - two[0];
                row.haveStep = true;
            }
        }
        rows.push_back(std::move(row));
    }
    // The time base of a channel: the time axis with as many values nearest
    // before it (a header lists its time first), else the only one after it
    // (an MME list gets its time channels last).
    auto timeBase = [&](const Row &row) -> int32_t {
        const ChannelColumn &c = *row.column;
        if (c.is_time()) return -1;
        auto fits = [&](const Row &other) {
            return other.column->is_time() && other.column->count() == c.count();
        };
        for (int32_t i = c.index() - 1; i >= 0; --i)
            if (fits(rows[static_cast<size_t>(i)])) return i;
        int32_t found = -1;
        for (size_t i = static_cast<size_t>(c.index()) + 1; i < rows.size(); ++i)
            if (fits(rows[i])) {
                if (found >= 0) return -1;  // more than one: none is the base
                found = static_cast<int32_t>(i);
            }
        return found;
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
            std::string file = c.data_file().empty() ? std::string() : BaseName(c.data_file());
            if (!c.data_problem().empty()) file += " (" + c.data_problem() + ")";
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
    return kExitOk;
}

}  // namespace ebohost
