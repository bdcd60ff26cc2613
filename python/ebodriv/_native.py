"""The two modules a host loads: the driver module EboDriv, bound through its
27 exports, and the reference host module EboHost, whose eight services the
driver binds by name (and whose control functions report what is alive).

Both are loaded once per process, on first use, through ctypes.CDLL, which
releases the interpreter lock during every call into them.
"""

import ctypes
import os
import sys
import threading

from .errors import EboDrivError, describe_code

c_int16, c_int32, c_uint32, c_void_p = ctypes.c_int16, ctypes.c_int32, ctypes.c_uint32, ctypes.c_void_p


class DriverStatus(ctypes.Structure):
    _fields_ = [("code", c_int32), ("message", c_void_p)]


class ToInstExIdDa(ctypes.Structure):
    _fields_ = [("host", c_void_p), ("entity", ctypes.c_char_p), ("key", c_uint32)]


class ToValueDa(ctypes.Structure):
    _fields_ = [
        ("data", c_void_p),
        ("flags", c_uint32),
        ("type", c_int32),
        ("count", c_int32),
        ("start", c_int32),
        ("requested", c_int32),
        ("attribute", ctypes.c_char_p),
    ]


class DateValue(ctypes.Structure):
    _fields_ = [("seconds", ctypes.c_double), ("fraction", ctypes.c_double)]


# Type codes of value records.
DT_UNKNOWN, DT_BYTE, DT_SHORT, DT_LONG, DT_LONGLONG, DT_FLOAT, DT_DOUBLE = range(7)
DT_DATE, DT_STRING, DT_INSTANCE, DT_BLOB = 7, 8, 9, 10

# A status code no export writes: an untouched record shows it.
UNWRITTEN = -1

if sys.platform == "win32":
    DRIVER_NAME, HOST_NAME = "EboDriv.dll", "EboHost.dll"
else:
    DRIVER_NAME, HOST_NAME = "EboDriv.so", "EboHost.so"

_P = ctypes.POINTER
_STATUS = _P(DriverStatus)
_TEXT = _P(c_void_p)  # a host string: address of a variable holding char *

# The 27 exports: name -> (result, argument types); None where the package
# never calls the export (it is still looked up, as a host binds all 27).
_EXPORTS = {
    "IndCountInstances": (None, [c_void_p, _TEXT, _TEXT, c_int32, _P(c_int32), _STATUS]),
    "IndCountValues": (None, [c_void_p, c_void_p, _TEXT, _P(c_int32), _STATUS]),
    "IndCreateDriverObject": (c_void_p, [_P(c_void_p), _STATUS]),
    "IndCreateInstance": None,
    "IndDeleteDriverObject": (None, [c_void_p, c_int32]),
    "IndDeleteInChannel": None,
    "IndDeleteInstance": None,
    "IndDetermineSupportedFilterOp": None,
    "IndDetermineSupportedFunctions": None,
    "IndDriverInit": (c_int32, [c_void_p, c_int16, _STATUS]),
    "IndGetInstance": (None, [c_void_p, _TEXT, _TEXT, c_int32, c_int32, _P(c_int32),
                              _P(c_void_p), _P(c_int32), _STATUS]),
    "IndGetInstanceByPersistentInstanceKey": (None, [c_void_p, _TEXT, _P(c_void_p), _STATUS]),
    "IndGetParameter": (None, [c_void_p, _TEXT, _STATUS]),
    "IndGetPersistentInstanceKey": (None, [c_void_p, c_void_p, _TEXT, _STATUS]),
    "IndGetValues": (None, [c_void_p, c_void_p, _P(ToValueDa), _STATUS]),
    "IndInitialize": (None, [c_void_p, _STATUS]),
    "IndInsertInChannel": None,
    "IndIsInstanceIdValid": None,
    "IndLoadModel": (None, [c_void_p, _P(_TEXT), c_int32, _STATUS]),
    "IndRefresh": (c_int32, [c_void_p]),
    "IndSaveModel": None,
    "IndSetChannelLength": None,
    "IndSetDefaults": (None, [c_void_p, _P(ToValueDa), c_int32, _STATUS]),
    "IndSetLoggingParameters": None,
    "IndSetParameter": (None, [c_void_p, _TEXT, _STATUS]),
    "IndSetValues": None,
    "IndSwitchLoggingOff": None,
}

# The host module's functions the package calls: services and control.
_HOST_FUNCTIONS = {
    "DeleteToInstExIdDa": (None, [c_void_p]),
    "DaDelete": (None, [c_int32, c_void_p]),
    "EboHostNewString": (c_void_p, [ctypes.c_char_p]),
    "EboHostFreeString": (None, [c_void_p]),
    "EboHostLiveStrings": (c_int32, []),
    "EboHostLiveIds": (c_int32, []),
    "EboHostLiveBlocks": (c_int32, []),
    "EboHostMisuses": (c_int32, []),
}


def _package_dir():
    return os.path.dirname(os.path.abspath(__file__))


def _build_tree_candidates():
    """Modules in the build tree of the checkout the package lies in: the
    default build first, then any other."""
    root = os.path.dirname(os.path.dirname(_package_dir()))
    build = os.path.join(root, "build")
    presets = ["default"]
    try:
        presets += sorted(p for p in os.listdir(build) if p != "default")
    except OSError:
        pass
    return [os.path.join(build, p, "bin", DRIVER_NAME) for p in presets]


def module_candidates():
    """Where the driver module is looked for, in order: EBODRIV_MODULE, beside
    the package, the build tree."""
    given = os.environ.get("EBODRIV_MODULE")
    if given:
        return [given]
    return [os.path.join(_package_dir(), DRIVER_NAME)] + _build_tree_candidates()


def _bind(library, table, path, what):
    missing = []
    for name, signature in table.items():
        try:
            function = getattr(library, name)
        except AttributeError:
            missing.append(name)
            continue
        if signature is not None:
            function.restype, function.argtypes = signature
    if missing:
        raise EboDrivError(None, "%s is not %s (missing %s)" % (path, what, ", ".join(missing)))


class Runtime:
    """The loaded and bound pair of modules, shared by every measurement."""

    def __init__(self, driver_path, host_path):
        self.driver_path = driver_path
        self.host_path = host_path
        try:
            self.host = ctypes.CDLL(host_path)
        except OSError as e:
            raise EboDrivError(None, "cannot load the host module %s: %s" % (host_path, e))
        _bind(self.host, _HOST_FUNCTIONS, host_path, "the reference host module")
        try:
            self.api = ctypes.CDLL(driver_path)
        except OSError as e:
            raise EboDrivError(None, "cannot load the driver module %s: %s" % (driver_path, e))
        _bind(self.api, _EXPORTS, driver_path, "a driver module")
        # IndDriverInit takes the address of the host module's handle.
        self._host_handle = c_void_p(self.host._handle)
        status = DriverStatus(UNWRITTEN, None)
        code = self.api.IndDriverInit(ctypes.byref(self._host_handle), 0, ctypes.byref(status))
        if code != 0:
            raise EboDrivError(code, "the driver module %s could not bind the services of %s: %s"
                               % (driver_path, host_path, describe_code(code)))

    # ---- host objects -------------------------------------------------

    def new_string(self, text):
        """A host string variable holding a host copy of text (bytes)."""
        return c_void_p(self.host.EboHostNewString(text))

    def free_string(self, variable):
        if variable.value:
            self.host.EboHostFreeString(variable)
        variable.value = None

    def delete_id(self, address):
        if address:
            self.host.DeleteToInstExIdDa(address)

    def delete_block(self, record):
        """Releases a record's data block (and, for a list of instance
        references, the ids in it) and leaves the record empty."""
        if record.data and not record.flags & 2:
            if record.type == DT_INSTANCE:
                ids = ctypes.cast(record.data, _P(c_void_p))
                for i in range(record.count):
                    self.delete_id(ids[i])
            self.host.DaDelete(record.type, record.data)
        record.data = None
        record.type = record.count = 0

    def live_counts(self):
        """Strings, ids and blocks alive on the host, and its misuse count."""
        h = self.host
        return {"strings": h.EboHostLiveStrings(), "ids": h.EboHostLiveIds(),
                "blocks": h.EboHostLiveBlocks(), "misuses": h.EboHostMisuses()}


_runtime = None
_runtime_lock = threading.Lock()


def _load_first():
    tried = []
    for path in module_candidates():
        if not os.path.isfile(path):
            tried.append(path + " (not there)")
            continue
        host = os.environ.get("EBOHOST_MODULE") or os.path.join(os.path.dirname(path), HOST_NAME)
        try:
            return Runtime(path, host)
        except EboDrivError as e:
            if os.environ.get("EBODRIV_MODULE"):
                raise
            tried.append("%s (%s)" % (path, e))
    raise EboDrivError(None, "no usable EboDriv module: set EBODRIV_MODULE to the built module, "
                       "or build it (cmake --preset default && cmake --build --preset default); "
                       "tried: " + "; ".join(tried))


def runtime():
    """The process's loaded modules, loaded on first use."""
    global _runtime
    with _runtime_lock:
        if _runtime is None:
            _runtime = _load_first()
        return _runtime
