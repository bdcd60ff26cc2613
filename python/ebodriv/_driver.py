"""One driver object of the module, driven through the exports as a host
drives it: created, given the path, initialised, asked for instances and
attribute values. Every id and data block it receives from the host services
on the way is released again, at the latest when it is closed.
"""

import ctypes
import math
import os
import threading

from . import _native as n
from .errors import EboDrivError, FILE_ERROR, describe_code, explain_open_failure

_byref = ctypes.byref

# Seconds from the calendar origin of date values to 1970-01-01 00:00:00.
UNIX_EPOCH_SECONDS = 62167132800.0
# A date value below this lies in year 0: a text that held a time of day only.
YEAR_ONE_SECONDS = 31536000.0


# The code page of the driver's texts unless the caller names another.
TEXT_ENCODING = "cp1252"


def decode(raw, encoding=TEXT_ENCODING):
    """A driver text (single-byte, in the measurement's code page) as str."""
    return raw.decode(encoding, errors="replace") if raw else ""


class DriverObject:
    """A driver object opened on one file. Not for two threads at once: the
    Measurement that owns it serialises its calls."""

    def __init__(self, path, encoding=TEXT_ENCODING):
        "".encode(encoding)  # an unknown code page fails here, before anything is made
        self.rt = n.runtime()
        self.path = path
        self.encoding = encoding
        self.handle = None
        self._ids = []  # ids handed out by the driver, released on close
        self.lock = threading.RLock()
        self._open()

    # ---- life ---------------------------------------------------------

    def _open(self):
        api, rt = self.rt.api, self.rt
        st = n.DriverStatus(n.UNWRITTEN, None)
        handle = n.c_void_p()
        api.IndCreateDriverObject(_byref(handle), _byref(st))
        self._drop_message(st)
        if not handle.value:
            raise EboDrivError(st.code, "the module made no driver object: " + describe_code(st.code))
        self.handle = handle
        try:
            self._set_no_value_default()
            text = rt.new_string(_path_bytes(self.path))
            try:
                st.code = n.UNWRITTEN
                api.IndSetParameter(handle, _byref(text), _byref(st))
                self._drop_message(st)
            finally:
                rt.free_string(text)
            if st.code not in (n.UNWRITTEN, 0):
                raise EboDrivError(st.code, "cannot open %s: the driver refused the path: %s"
                                   % (self.path, describe_code(st.code)))
            st.code = n.UNWRITTEN
            api.IndInitialize(handle, _byref(st))
            self._drop_message(st)
            if st.code != 0:
                why = explain_open_failure(self.path) if st.code == FILE_ERROR else describe_code(st.code)
                raise EboDrivError(st.code, "cannot open %s: %s" % (self.path, why))
            self.model_text = self._load_model()
        except BaseException:
            self.close()
            raise

    def _set_no_value_default(self):
        # The driver delivers this double in place of every no-value.
        nan = ctypes.c_double(math.nan)
        record = n.ToValueDa()
        record.data = ctypes.cast(_byref(nan), n.c_void_p)
        record.flags = 2  # the block is the host's own, borrowed for the call
        record.type = n.DT_DOUBLE
        record.count = 1
        record.attribute = b"NOVALUE"
        st = n.DriverStatus(n.UNWRITTEN, None)
        self.rt.api.IndSetDefaults(self.handle, _byref(record), 1, _byref(st))
        self._drop_message(st)

    def _load_model(self):
        """IndLoadModel (mode 1): the wrapper text naming the model file."""
        rt = self.rt
        text = rt.new_string(b"")
        try:
            out = ctypes.pointer(text)
            st = n.DriverStatus(n.UNWRITTEN, None)
            rt.api.IndLoadModel(self.handle, _byref(out), 1, _byref(st))
            self._drop_message(st)
            return decode(ctypes.string_at(text.value)) if text.value and st.code == 0 else ""
        finally:
            rt.free_string(text)

    def close(self):
        """Deletes the driver object and releases every id it handed out.
        Closing twice does nothing."""
        with self.lock:
            ids, self._ids = self._ids, []
            for address in reversed(ids):
                self.rt.delete_id(address)
            if self.handle is not None and self.handle.value:
                self.rt.api.IndDeleteDriverObject(self.handle, 0)
            self.handle = None

    @property
    def closed(self):
        return self.handle is None

    def _check_open(self):
        if self.handle is None:
            raise EboDrivError(None, "%s: the measurement is closed" % self.path)

    def _drop_message(self, st):
        # A message the driver set is a host string: the host frees it.
        if st.message:
            self.rt.free_string(n.c_void_p(st.message))
            st.message = None

    # ---- requests -----------------------------------------------------

    def count_instances(self, entity):
        with self.lock:
            self._check_open()
            rt = self.rt
            name, second = rt.new_string(entity.encode()), rt.new_string(b"")
            count = n.c_int32(0)
            st = n.DriverStatus(n.UNWRITTEN, None)
            try:
                rt.api.IndCountInstances(self.handle, _byref(name), _byref(second), 0,
                                         _byref(count), _byref(st))
            finally:
                rt.free_string(name)
                rt.free_string(second)
            self._raise_for(st, "counting the %s instances of %s" % (entity, self.path))
            return count.value

    def instances(self, entity, skip, limit):
        """Ids of instances skip .. skip + limit - 1 (kept until close)."""
        with self.lock:
            self._check_open()
            rt = self.rt
            name, second = rt.new_string(entity.encode()), rt.new_string(b"")
            ids = (n.c_void_p * max(limit, 1))()
            skipped, got = n.c_int32(0), n.c_int32(0)
            st = n.DriverStatus(n.UNWRITTEN, None)
            try:
                rt.api.IndGetInstance(self.handle, _byref(name), _byref(second), skip, limit,
                                      _byref(skipped), ids, _byref(got), _byref(st))
            finally:
                rt.free_string(name)
                rt.free_string(second)
            made = [ids[i] for i in range(max(0, min(got.value, limit))) if ids[i]]
            self._ids.extend(made)
            self._raise_for(st, "listing the %s instances of %s" % (entity, self.path))
            return made

    def count_values(self, id_, attribute):
        with self.lock:
            self._check_open()
            rt = self.rt
            text = rt.new_string(attribute.encode())
            count = n.c_int32(0)
            st = n.DriverStatus(n.UNWRITTEN, None)
            try:
                rt.api.IndCountValues(self.handle, id_, _byref(text), _byref(count), _byref(st))
            finally:
                rt.free_string(text)
            self._raise_for(st, "counting the values of %s in %s" % (attribute, self.path))
            return count.value

    def get(self, id_, attribute, start=1, requested=1):
        """The values of one attribute as Python values: a list (None when the
        driver delivered nothing). Ids in the answer are kept until close."""
        with self.lock:
            self._check_open()
            record = n.ToValueDa()
            record.attribute = attribute.encode()
            record.start, record.requested = start, requested
            st = n.DriverStatus(n.UNWRITTEN, None)
            try:
                self.rt.api.IndGetValues(self.handle, id_, _byref(record), _byref(st))
                self._raise_for(st, "reading %s from %s" % (attribute, self.path))
                return self._python_values(record)
            finally:
                if record.type == n.DT_INSTANCE:
                    # The ids are this object's now (released on close):
                    # only the block goes.
                    record.count = 0
                self.rt.delete_block(record)

    def _python_values(self, record):
        if not record.data or record.count <= 0:
            return None if record.type == 0 else []
        count, data, t = record.count, record.data, record.type
        if t == n.DT_STRING:
            texts = ctypes.cast(data, ctypes.POINTER(n.c_void_p))
            return [decode(ctypes.string_at(texts[i]), self.encoding) if texts[i] else ""
                    for i in range(count)]
        if t == n.DT_INSTANCE:
            ids = ctypes.cast(data, ctypes.POINTER(n.c_void_p))
            made = [ids[i] for i in range(count)]
            self._ids.extend(a for a in made if a)
            return made
        if t == n.DT_DATE:
            dates = ctypes.cast(data, ctypes.POINTER(n.DateValue))
            return [(dates[i].seconds, dates[i].fraction) for i in range(count)]
        element = {n.DT_BYTE: ctypes.c_uint8, n.DT_SHORT: ctypes.c_int16,
                   n.DT_LONG: ctypes.c_int32, n.DT_LONGLONG: ctypes.c_int64,
                   n.DT_FLOAT: ctypes.c_float, n.DT_DOUBLE: ctypes.c_double}.get(t)
        if element is None:
            return None
        return list((element * count).from_address(data))

    def read_doubles(self, id_, first, count, out_address, portion, what):
        """Values first .. first + count - 1 (from 0) of a value sequence,
        fetched in portions and copied into the memory at out_address."""
        with self.lock:
            self._check_open()
            api, rt = self.rt.api, self.rt
            record = n.ToValueDa()
            record.attribute = b"values"
            st = n.DriverStatus(n.UNWRITTEN, None)
            handle, record_ref, st_ref = self.handle, _byref(record), _byref(st)
            memmove = ctypes.memmove
            try:
                done = 0
                while done < count:
                    k = min(portion, count - done)
                    record.start = first + done + 1
                    record.requested = k
                    st.code = n.UNWRITTEN
                    # The record is reused: the driver releases its last block
                    # before it fills it again.
                    api.IndGetValues(handle, id_, record_ref, st_ref)
                    if st.code != 0:
                        self._drop_message(st)
                        raise EboDrivError(st.code, "%s: values %d to %d: %s" % (
                            what, first + done + 1, first + done + k, describe_code(st.code)))
                    if record.type != n.DT_DOUBLE or record.count != k or not record.data:
                        raise EboDrivError(None, "%s: %d values delivered for %d at value %d" % (
                            what, record.count, k, first + done + 1))
                    memmove(out_address + 8 * done, record.data, 8 * k)
                    done += k
            finally:
                rt.delete_block(record)

    def persistent_key(self, id_):
        with self.lock:
            self._check_open()
            rt = self.rt
            text = rt.new_string(b"")
            st = n.DriverStatus(n.UNWRITTEN, None)
            try:
                rt.api.IndGetPersistentInstanceKey(self.handle, id_, _byref(text), _byref(st))
                key = decode(ctypes.string_at(text.value), self.encoding) if text.value else ""
            finally:
                rt.free_string(text)
            self._raise_for(st, "the persistent key of an instance of %s" % self.path)
            return key

    def _raise_for(self, st, what):
        self._drop_message(st)
        if st.code not in (0, n.UNWRITTEN):
            raise EboDrivError(st.code, "%s: %s" % (what, describe_code(st.code)))


def _path_bytes(path):
    return os.fsencode(path)


def id_entity(address):
    """Entity name and key stored in a host id."""
    id_ = n.ToInstExIdDa.from_address(address)
    return decode(id_.entity), id_.key
