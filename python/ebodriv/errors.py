"""The package's exception and the texts that explain a driver's status codes."""

import os

# Status codes the driver answers, with what they mean to a reader of an
# error message.
CODE_MEANINGS = {
    0: "success",
    22: "operation not implemented",
    28: "persistent key names an entity that cannot be read back",
    34: "instance id reported invalid",
    60: "host services could not be bound",
    61: "operation not supported",
    62: "the measurement file could not be opened or read",
    65: "a required argument is missing",
    71: "value not available",
    81: "memory could not be allocated",
    150: "attribute not known for the entity",
    157: "unknown mode",
}

FILE_ERROR = 62
NO_VALUE = 71


def describe_code(code):
    """'code (meaning)' for messages."""
    return "%d (%s)" % (code, CODE_MEANINGS.get(code, "unknown code"))


class EboDrivError(Exception):
    """A request the driver (or the loading of the modules) could not serve.

    code is the driver's status code (None when the modules could not be
    loaded at all); text says what failed and where.
    """

    def __init__(self, code, text):
        super().__init__(code, text)
        self.code = code
        self.text = text

    def __str__(self):
        if self.code is None:
            return self.text
        return "%s [status %d]" % (self.text, self.code)


def _first_bytes(path, size=65536):
    with open(path, "rb") as f:
        return f.read(size)


def _text_of(head):
    """The start of a file as text: UTF-16 with its byte-order mark, else bytes."""
    if head.startswith(b"\xff\xfe"):
        return head[2:].decode("utf-16-le", errors="replace")
    return head.decode("latin-1")


def explain_open_failure(path):
    """Why the driver could not open path, found by looking at the file.

    The driver says only that the file could not be opened or read; this
    names the cause a user can act on.
    """
    if not os.path.lexists(path):
        return "no such file"
    if os.path.isdir(path):
        return "is a directory, not a measurement file"
    if not os.path.exists(path):
        return "is a broken link"
    extension = os.path.splitext(path)[1].lower()
    if extension not in (".dat", ".chn"):
        return ("not a measurement file the driver reads (extension %s; it reads "
                ".dat header files and .chn MME channel lists)" % (extension or "none"))
    try:
        head = _first_bytes(path)
    except OSError as e:
        return "cannot be read (%s)" % (e.strerror or e)
    if not head:
        return "the file is empty"
    text = _text_of(head)
    if extension == ".dat":
        if "#BEGINGLOBALHEADER" not in text and "#BEGINCHANNELHEADER" not in text:
            return "not a measurement header file (no global or channel section)"
        return "the driver could not read the header"
    for line in text.splitlines():
        key = line.split(":", 1)[0].strip().lower()
        if key == "number of channels":
            return "the channel list names no channels"
    return "not an MME channel list (no 'Number of channels' line)"
