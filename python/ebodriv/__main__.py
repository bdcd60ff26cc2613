"""python -m ebodriv info FILE [--json]
python -m ebodriv export FILE [-o OUT.csv] [CHANNEL ...]

info prints the measurement and a table of its channels (index, name, unit,
stored type, number of values, minimum, maximum, time step, time base, data
file), the facts of the reference host's channel table; export
writes channels as CSV with their time in the first column.
"""

import argparse
import csv
import json
import math
import os
import sys

import numpy as np

from . import EboDrivError, open as open_measurement

_ROWS_PER_PORTION = 65536


def _number(v, single=False):
    """The shortest text that reads back as v ("0", "9.99", "1e+300"); a
    single-precision sample at single precision. Empty for NaN and None."""
    if v is None or (isinstance(v, float) and math.isnan(v)):
        return ""
    if isinstance(v, float):
        text = str(np.float32(v)) if single else repr(v)
        return text[:-2] if text.endswith(".0") else text
    return str(v)


def _time_step(channel):
    """The step of a time axis: the increment of an implicit channel, else the
    distance of the first two values of a time channel; None otherwise."""
    if channel.increment is not None:
        return channel.increment
    if not channel.is_time or len(channel) < 2:
        return None
    try:
        first = channel.values(0, 2)
    except EboDrivError:
        return None
    step = float(first[1] - first[0])
    return None if math.isnan(step) else step


def _data_problem(channel):
    name = channel.data_file
    if channel.implicit or not name or len(channel) == 0:
        return None
    return None if os.path.exists(name) else "is missing"


def channel_facts(channel):
    """What the channel table shows of a channel: the same facts as the
    reference host's channel table, and the driver's DT_* type."""
    base = channel.time_channel()
    return {
        "index": channel.index,
        "name": channel.name,
        "unit": channel.unit.strip(),
        "format": (channel.attributes.get("chndatatype") or "").strip(),
        "datatype": channel.datatype,
        "values": len(channel),
        "minimum": channel.minimum,
        "maximum": channel.maximum,
        "time_step": _time_step(channel),
        "time_base": base.index if base is not None and base is not channel else None,
        "data_file": channel.data_file or None,
        "data_problem": _data_problem(channel),
    }


def _json_value(v):
    if isinstance(v, float) and not math.isfinite(v):
        return None
    if hasattr(v, "isoformat"):
        return v.isoformat()
    return v


def run_info(args):
    with open_measurement(args.file, args.encoding) as m:
        facts = [channel_facts(c) for c in m.channels]
        if args.json:
            out = {"file": m.path,
                   "measurement": {k: _json_value(v) for k, v in m.attributes.items()},
                   "comments": [{"index": c.index, "name": c.name, "text": c.text}
                                for c in m.comments],
                   "channels": [{k: _json_value(v) for k, v in f.items()} for f in facts]}
            json.dump(out, sys.stdout, ensure_ascii=False, indent=2)
            sys.stdout.write("\n")
            return 0
        a = m.attributes
        print("file        %s" % m.path)
        print("measurement %s" % a.get("name", ""))
        for key in ("title", "author"):
            if a.get(key, "").strip():
                print("%-11s %s" % (key, a[key].strip()))
        if m.datetime is not None:
            print("date        %s" % m.datetime.isoformat(sep=" "))
        print("channels    %d" % len(m.channels))
        print("comments    %d" % len(m.comments))
        columns = [("index", ">"), ("name", "<"), ("unit", "<"), ("type", "<"),
                   ("values", ">"), ("minimum", ">"), ("maximum", ">"), ("time step", ">"),
                   ("time base", "<"), ("data file", "<")]
        rows = []
        for f in facts:
            single = f["datatype"] == "DT_FLOAT"
            data_file = os.path.basename(f["data_file"] or "")
            if f["data_problem"]:
                data_file += " (%s)" % f["data_problem"]
            rows.append([str(f["index"]), f["name"], f["unit"], f["format"], str(f["values"]),
                         _number(f["minimum"], single), _number(f["maximum"], single),
                         # a difference of computed values: its rounding
                         # shows beyond ten digits
                         "%.10g" % f["time_step"] if f["time_step"] is not None else "",
                         m[f["time_base"]].name if f["time_base"] is not None else "",
                         data_file])
        widths = [max([len(c)] + [len(r[i]) for r in rows]) for i, (c, _) in enumerate(columns)]
        print()
        print("  ".join(c.ljust(w) if a == "<" else c.rjust(w)
                        for (c, a), w in zip(columns, widths)).rstrip())
        for r in rows:
            print("  ".join(v.ljust(w) if a == "<" else v.rjust(w)
                            for v, (_, a), w in zip(r, columns, widths)).rstrip())
    return 0


class _Progress:
    def __init__(self, total):
        self.total, self.enabled, self.shown = total, sys.stderr.isatty(), False

    def update(self, done):
        if self.enabled and self.total > 0:
            sys.stderr.write("\rexport: %3d%% (%d of %d rows)" % (done * 100 // self.total,
                                                                  done, self.total))
            self.shown = True

    def end(self):
        if self.shown:
            sys.stderr.write("\r%40s\r" % "")


def _title(channel):
    unit = channel.unit.strip()
    return "%s [%s]" % (channel.name, unit) if unit else channel.name


def _cell(v):
    return "" if v != v else repr(float(v))


def run_export(args):
    with open_measurement(args.file, args.encoding) as m:
        chosen = [m[int(c)] if c.isdigit() and int(c) < len(m) else m[c] for c in args.channels] \
            if args.channels else list(m.channels)
        if not chosen:
            raise EboDrivError(None, "%s has no channels" % m.path)
        out = open(args.output, "w", newline="", encoding="utf-8") if args.output else sys.stdout
        try:
            bases = {id(c.time_channel()) for c in chosen}
            writer = csv.writer(out, lineterminator="\n")
            if len(bases) == 1:
                # One time base: rows in portions, memory bounded by a portion.
                base = chosen[0].time_channel()
                writer.writerow([_title(base) if base is not None else "index"] +
                                [_title(c) for c in chosen])
                total = max(len(c) for c in chosen)
                progress = _Progress(total)
                for first in range(0, total, _ROWS_PER_PORTION):
                    end = min(total, first + _ROWS_PER_PORTION)
                    longest = max(chosen, key=len)
                    times = longest.time(first, end)
                    columns = []
                    for c in chosen:
                        v = c.values(first, end)
                        if len(v) < end - first:
                            v = np.concatenate([v, np.full(end - first - len(v), np.nan)])
                        columns.append(v)
                    for k in range(end - first):
                        writer.writerow([_cell(times[k])] + [_cell(col[k]) for col in columns])
                    progress.update(end)
                progress.end()
            else:
                # Channels of several time bases: one row per distinct time.
                frame = m.to_dataframe(chosen)
                writer.writerow([frame.index.name or "time"] + [_title(c) for c in chosen])
                for t, row in zip(frame.index, frame.itertuples(index=False)):
                    writer.writerow([_cell(t)] + [_cell(v) for v in row])
        finally:
            if out is not sys.stdout:
                out.close()
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python -m ebodriv",
                                     description="Measurement files through the EboDriv module.")
    commands = parser.add_subparsers(dest="command", required=True)
    info = commands.add_parser("info", help="the measurement and a table of its channels")
    info.add_argument("file")
    info.add_argument("--json", action="store_true", help="print the facts as JSON")
    export = commands.add_parser("export", help="channels as CSV, time in the first column")
    export.add_argument("file")
    export.add_argument("channels", nargs="*", help="channel names or indexes (default: all)")
    export.add_argument("-o", "--output", help="the CSV file to write (default: stdout)")
    for command in (info, export):
        command.add_argument("--encoding", default="cp1252",
                             help="code page of the file's texts (default: cp1252)")
    args = parser.parse_args(argv)
    try:
        return run_info(args) if args.command == "info" else run_export(args)
    except EboDrivError as e:
        sys.stderr.write("ebodriv: %s\n" % e)
        return 1
    except (KeyError, ImportError, LookupError) as e:
        sys.stderr.write("ebodriv: %s\n" % e.args[0])
        return 1
    except BrokenPipeError:
        return 0


if __name__ == "__main__":
    sys.exit(main())
