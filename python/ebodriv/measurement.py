"""Measurements and their channels, read through the driver module.

A Measurement is one driver object on one file; its channels read their
values lazily, in portions, straight into numpy arrays.
"""

import builtins
import datetime as _dt
import math
import os
import weakref

import numpy as np

from ._driver import DriverObject, UNIX_EPOCH_SECONDS, YEAR_ONE_SECONDS, id_entity
from . import _model
from .errors import EboDrivError, NO_VALUE

# Values asked for per IndGetValues call.
PORTION = 65536

_EPOCH = _dt.datetime(1970, 1, 1)


def date_value(seconds, fraction=0.0):
    """A date value of the driver as Python: a datetime, a time of day for a
    text that held only a time, None for no date at all."""
    if seconds == 0.0 and fraction == 0.0:
        return None
    try:
        if seconds >= YEAR_ONE_SECONDS:
            return _EPOCH + _dt.timedelta(seconds=seconds - UNIX_EPOCH_SECONDS + fraction)
        if 0.0 <= seconds < 86400.0:
            whole = int(seconds)
            micro = int(round((seconds - whole + fraction) * 1e6))
            return _dt.time(whole // 3600, whole // 60 % 60, whole % 60, min(micro, 999999))
        return _dt.timedelta(seconds=seconds + fraction)
    except (OverflowError, ValueError):
        return seconds + fraction


def _scalar(values, dates=False):
    if values is None:
        return None
    if dates:
        values = [date_value(*v) for v in values]
    return values[0] if len(values) == 1 else values


class Comment:
    """A data-set comment of the header: its position (from 1), name and text."""

    __slots__ = ("index", "name", "text")

    def __init__(self, index, name, text):
        self.index, self.name, self.text = index, name, text

    def __repr__(self):
        return "Comment(%d, %r, %r)" % (self.index, self.name, self.text)

    def __eq__(self, other):
        return isinstance(other, Comment) and (self.index, self.name, self.text) == (
            other.index, other.name, other.text)


class Measurement:
    """A measurement file opened through the driver. Use it as a context
    manager, or call close(): closing deletes the driver object and releases
    every id and block it had from the host."""

    def __init__(self, path, encoding="cp1252"):
        self.path = os.fspath(path)
        self._d = DriverObject(self.path, encoding)
        self._finalizer = weakref.finalize(self, DriverObject.close, self._d)
        self._finalizer.atexit = False
        try:
            self._model = _model.parse_wrapper(self._d.model_text)
            ids = self._d.instances("EBOMatrix", 0, 1)
            if not ids:
                raise EboDrivError(None, "%s: the driver lists no measurement" % self.path)
            self._id = ids[0]
            count = self._d.count_instances("EBOChannel")
            self.channels = []
            for skip in range(0, count, 4096):
                for address in self._d.instances("EBOChannel", skip, min(4096, count - skip)):
                    self.channels.append(Channel(self, len(self.channels), address))
            self._attributes = None
            self._comments = None
            self._mme_times = None
            self._header_times = []
            self._latest_time_of_length = {}
        except BaseException:
            self.close()
            raise

    # ---- life ---------------------------------------------------------

    def close(self):
        """Deletes the driver object; closing again does nothing."""
        self._finalizer()

    @property
    def closed(self):
        return self._d.closed

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __repr__(self):
        state = "closed" if self.closed else "%d channels" % len(self.channels)
        return "<ebodriv.Measurement %r, %s>" % (self.path, state)

    # ---- what the file holds ------------------------------------------

    @property
    def is_mme(self):
        """True for an MME channel list (.chn), False for a header file."""
        return self.path.lower().endswith(".chn")

    @property
    def name(self):
        return _scalar(self._d.get(self._id, "name")) or ""

    @property
    def attributes(self):
        """The measurement's attributes as the driver delivers them (dates
        as datetime), by name; relations are left out."""
        if self._attributes is None:
            self._attributes = _read_attributes(self._d, self._id, self._model, "EBOMatrix")
        return dict(self._attributes)

    @property
    def datetime(self):
        """The measurement's date and time of day as one datetime, or None."""
        a = self.attributes
        date, time = a.get("date"), a.get("time")
        if not isinstance(date, _dt.datetime):
            return None
        if isinstance(time, _dt.time):
            return _dt.datetime.combine(date.date(), time)
        return date

    @property
    def comments(self):
        """The data-set comments (Comment: index from 1, name, text)."""
        if self._comments is None:
            comments = []
            refs = self._d.get(self._id, "dataset_comments", 1,
                               self._d.count_values(self._id, "dataset_comments")) or []
            for ref in refs:
                if not ref:
                    continue
                index = _scalar(self._d.get(ref, "CommentIndex"))
                comments.append(Comment(index, _scalar(self._d.get(ref, "name")) or "",
                                        _scalar(self._d.get(ref, "description")) or ""))
            self._comments = comments
        return list(self._comments)

    def __len__(self):
        return len(self.channels)

    def __iter__(self):
        return iter(self.channels)

    def __contains__(self, name):
        return any(c.name == name for c in self.channels)

    def __getitem__(self, key):
        """A channel by index (from 0) or by name."""
        if isinstance(key, (int, np.integer)):
            return self.channels[key]
        for channel in self.channels:
            if channel.name == key:
                return channel
        raise KeyError("%s has no channel %r" % (self.path, key))

    def channel(self, key):
        return self[key]

    def iter_chunks(self, channel, size):
        """The values of a channel (name, index or Channel) in chunks of
        size values, the last one shorter."""
        if not isinstance(channel, Channel):
            channel = self[channel]
        return channel.iter_chunks(size)

    def to_dataframe(self, channels=None):
        """A pandas DataFrame with one column per channel (all of them, or
        those named), indexed by time. Channels of different time bases are
        joined on their times."""
        try:
            import pandas as pd
        except ImportError:
            raise ImportError("Measurement.to_dataframe needs pandas (Debian: python3-pandas)") \
                from None

        chosen = self.channels if channels is None else [
            c if isinstance(c, Channel) else self[c] for c in channels]
        groups = {}
        for c in chosen:
            base = c.time_channel()
            groups.setdefault(base.index if base is not None else None, []).append(c)
        frames = []
        for base_index, members in groups.items():
            # Columns keyed by channel index while joining: names may repeat.
            if base_index is None:
                # Channels without a time base are indexed by value position;
                # those of different lengths share the longest index.
                length = max(len(c) for c in members)
                index = pd.RangeIndex(length, name="index")
                data = {}
                for c in members:
                    v = c.values()
                    if len(v) < length:
                        v = np.concatenate([v, np.full(length - len(v), np.nan)])
                    data[c.index] = v
            else:
                base = self.channels[base_index]
                index = pd.Index(base.values(), name=_title(base))
                data = {c.index: c.values() for c in members}
            frames.append(pd.DataFrame(data, index=index))
        if not frames:
            return pd.DataFrame()
        if len(frames) == 1:
            joined = frames[0]
        else:
            joined = pd.concat(frames, axis=1, sort=True)
            joined.index.name = "time" if all(k is not None for k in groups) else "index"
        joined = joined[[c.index for c in dict.fromkeys(chosen)]]
        joined.columns = [c.name for c in dict.fromkeys(chosen)]
        return joined

    # ---- time bases ---------------------------------------------------

    def _time_channel_of(self, channel):
        if channel.is_time:
            return channel
        if self.is_mme:
            if self._mme_times is None:
                self._mme_times = _assign_mme_time_channels(self.channels)
            return self._mme_times.get(channel.index)
        # One pass over the channels in order, as far as asked for so far:
        # the latest time channel of each number of values.
        while len(self._header_times) <= channel.index:
            c = self.channels[len(self._header_times)]
            n = len(c)
            if c.is_time:
                self._latest_time_of_length[n] = c
                self._header_times.append(c)
            else:
                self._header_times.append(self._latest_time_of_length.get(n))
        return self._header_times[channel.index]

    def live_host_objects(self):
        """Strings, ids and data blocks alive on the host right now (all
        measurements of the process together), and its misuse count."""
        return self._d.rt.live_counts()


def _title(channel):
    unit = channel.unit.strip()
    return "%s [%s]" % (channel.name, unit) if unit else channel.name


def _read_attributes(d, id_, model, entity):
    attributes = {}
    for name, is_date in _model.plain_attributes(model, entity):
        try:
            values = d.get(id_, name)
        except EboDrivError as e:
            if e.code == NO_VALUE:
                continue
            raise
        if values is None:
            continue
        attributes[name] = _scalar(values, dates=is_date)
    return attributes


class Channel:
    """One channel of a measurement: its properties and its values."""

    def __init__(self, measurement, index, address):
        self._m = measurement
        self.index = index
        self._id = address
        self._info = None
        self._attributes = None

    def __repr__(self):
        return "<ebodriv.Channel %d %r [%s], %d values>" % (self.index, self.name, self.unit,
                                                             len(self))

    # ---- how it is reached --------------------------------------------

    def _load(self):
        """Follows the channel to its local column and from there to its
        value sequence, or to the generation parameters of an implicit one."""
        if self._info is not None:
            return self._info
        d = self._m._d
        get = lambda id_, name, *r: _scalar(d.get(id_, name, *r))
        info = {"name": get(self._id, "name") or "",
                "unit": get(self._id, "unit_string") or "",
                "description": get(self._id, "description") or "",
                "datatype": get(self._id, "datatype") or "",
                "display": get(self._id, "display") or ""}
        column = (d.get(self._id, "local_columns") or [None])[0]
        if not column:
            raise EboDrivError(None, "%s: channel %s has no local column"
                               % (self._m.path, info["name"]))
        info["implicit"] = get(column, "sequence_representation") == "implicit_linear"
        if info["implicit"]:
            parameters = d.get(column, "generation_parameters", 1, 2)
            if not parameters or len(parameters) != 2:
                raise EboDrivError(None, "%s: channel %s has no generation parameters"
                                   % (self._m.path, info["name"]))
            info["parameters"] = tuple(parameters)
            info["count"] = get(self._id, "no_of_values") or 0
            info["sequence"] = None
        else:
            sequence = (d.get(column, "values") or [None])[0]
            if not sequence:
                raise EboDrivError(None, "%s: channel %s has no value sequence"
                                   % (self._m.path, info["name"]))
            info["sequence"] = sequence
            info["count"] = d.count_values(sequence, "values")
        info["count"] = max(0, info["count"])
        self._info = info
        return info

    # ---- properties ---------------------------------------------------

    @property
    def name(self):
        return self._load()["name"]

    @property
    def unit(self):
        return self._load()["unit"]

    @property
    def description(self):
        return self._load()["description"]

    @property
    def datatype(self):
        """The driver's DT_* name of the stored values ('DT_SHORT', ...)."""
        return self._load()["datatype"]

    @property
    def implicit(self):
        """True when the values are start + index * increment, stored nowhere."""
        return self._load()["implicit"]

    @property
    def increment(self):
        """The step from one value to the next of an implicit channel; None
        for a channel of stored values."""
        info = self._load()
        return info["parameters"][1] if info["implicit"] else None

    @property
    def is_time(self):
        """True for a channel of times: implicit, or displayed as time."""
        info = self._load()
        return info["implicit"] or info["display"] == "time"

    def __len__(self):
        return self._load()["count"]

    @property
    def data_file(self):
        """The data file of the values as the header names it (MME: the
        channel file); empty for an implicit channel."""
        return (_scalar(self._m._d.get(self._id, "filename")) or "").strip()

    def _extent(self):
        low = _scalar(self._m._d.get(self._id, "minimum"))
        high = _scalar(self._m._d.get(self._id, "maximum"))
        # A channel without one real value has the extent (largest double,
        # its negative): no extent at all.
        if isinstance(low, float) and isinstance(high, float) and low > high:
            return math.nan, math.nan
        return low, high

    @property
    def minimum(self):
        """The smallest value (no-values left out); NaN when there is none."""
        return self._extent()[0]

    @property
    def maximum(self):
        """The largest value (no-values left out); NaN when there is none."""
        return self._extent()[1]

    @property
    def attributes(self):
        """The channel's attributes as the driver delivers them, by name;
        relations are left out."""
        if self._attributes is None:
            self._attributes = _read_attributes(self._m._d, self._id, self._m._model, "EBOChannel")
        return dict(self._attributes)

    # ---- values -------------------------------------------------------

    def values(self, start=0, stop=None):
        """Values start .. stop - 1 (Python slice bounds, from 0) as float64,
        NaN for every no-value."""
        info = self._load()
        first, end, _ = slice(start, stop).indices(info["count"])
        count = max(0, end - first)
        if info["implicit"]:
            origin, step = info["parameters"]
            return origin + np.arange(first, first + count, dtype=np.float64) * step
        out = np.empty(count, dtype=np.float64)
        if count:
            try:
                self._m._d.read_doubles(info["sequence"], first, count, out.ctypes.data,
                                        PORTION, "%s: channel %s" % (self._m.path, info["name"]))
            except EboDrivError as e:
                raise self._explain(e) from None
        return out

    def _explain(self, error):
        if error.code != NO_VALUE:
            return error
        # The driver names the data file as it opens it (beside the header).
        name = self.data_file
        if name and not os.path.exists(name):
            return EboDrivError(error.code, "%s: the data file %s is missing" % (error.text, name))
        return error

    def iter_chunks(self, size):
        """The values in chunks of exactly size values, the last one shorter."""
        if size < 1:
            raise ValueError("chunk size must be at least 1, not %r" % size)
        total = len(self)
        for first in range(0, total, size):
            yield self.values(first, min(first + size, total))

    def time_channel(self):
        """The channel that holds this channel's times, or None when its time
        base is the value index. A time channel is its own."""
        return self._m._time_channel_of(self)

    def time(self, start=0, stop=None):
        """The times of values start .. stop - 1: the values of the time
        channel, or the value index."""
        base = self.time_channel()
        first, end, _ = slice(start, stop).indices(len(self))
        if base is None:
            return np.arange(first, max(first, end), dtype=np.float64)
        return base.values(first, max(first, end))

    @property
    def persistent_key(self):
        """The key that names the channel in any process ('EBOChannel 1')."""
        return self._m._d.persistent_key(self._id)


# ---- MME time channels ----------------------------------------------------

def _mme_number(text):
    """A number of an MME key line: the text before the first comma."""
    text = text.split(",", 1)[0].strip().replace("D", "E").replace("d", "e")
    try:
        return float(text) if text else 0.0
    except ValueError:
        return 0.0


def _mme_timing_name(path):
    """The name the driver gives the time channel of a channel file, from its
    key lines; None when the file cannot be read."""
    start = interval = 0.0
    try:
        with builtins.open(path, "rb") as f:
            for raw in f:
                line = raw.decode("latin-1").rstrip("\r\n")
                if not line or line[0] in " +-0123456789":
                    break
                key, _, value = line.partition(":")
                key = key.strip().lower()
                if key == "sampling interval":
                    interval = _mme_number(value)
                elif key == "time of first sample":
                    start = _mme_number(value)
    except OSError:
        return None
    return "Time,Start:%g,SampleRate=%g" % (start, interval)


def _assign_mme_time_channels(channels):
    """Which generated time channel serves each listed channel.

    The driver makes one time channel per distinct timing, in the order the
    timings first occur among the listed channels, and a listed channel's own
    timing is not shown. So each listed channel takes either a time channel
    already taken by an earlier one or the next new one, with its number of
    values; where that leaves a choice, the channel file's timing keys decide.
    """
    listed = [c for c in channels if not c.is_time]
    times = [c for c in channels if c.is_time]
    taken = 0
    result = {}
    for c in listed:
        n = len(c)
        options = [t for t in times[:taken] if len(t) == n]
        fresh = times[taken] if taken < len(times) and len(times[taken]) == n else None
        if fresh is not None:
            options.append(fresh)
        if len(options) > 1:
            filename = c.data_file
            wanted = _mme_timing_name(filename) if filename else None
            named = [t for t in options if t.name == wanted]
            if named:
                options = named
        if not options:
            continue
        choice = options[0]
        if choice is fresh:
            taken += 1
        result[c.index] = choice
    return result


def open(path, encoding="cp1252"):  # noqa: A001 - the package's entry point is ebodriv.open
    """Opens a measurement file (.dat header file or .chn MME channel list).
    encoding is the code page of its texts (names, units, comments)."""
    return Measurement(path, encoding)
