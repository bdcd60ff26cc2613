#!/usr/bin/env python3
"""Writes the demo MME measurement of this folder: a channel list (demo.chn)
and one text file per channel (demo.001 ... demo.004), with CR LF line ends as
MME writers produce them.

A frontal impact of 30 ms: three head accelerations sampled at 10 kHz and a
chest deflection at 5 kHz, each starting 5 ms before time zero. The samples
before time zero are written as 0.0000, as a zeroed sensor gives them.

Run it from anywhere; it writes beside itself:  python3 make_demo.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def key(name, value):
    """A key line: the key in columns 1-28, a colon in 29, the value after it."""
    return f"{name:<28}:{value}"


def write(name, lines):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("latin-1"))


def pulse(t, peak, width, delay=0.0):
    """A half-sine pulse of the given peak and width (s), starting at delay."""
    s = t - delay
    if s <= 0.0 or s >= width:
        return 0.0
    return peak * math.sin(math.pi * s / width)


CHANNELS = [
    # list name, channel code, unit, interval, peak, width, delay
    ("Head acceleration X", "11HEAD0000H3ACXA", "g", 0.0001, -62.0, 0.018, 0.004),
    ("Head acceleration Y", "11HEAD0000H3ACYA", "g", 0.0001, 7.5, 0.014, 0.006),
    ("Head acceleration Z", "11HEAD0000H3ACZA", "g", 0.0001, 21.0, 0.016, 0.005),
    ("Chest deflection", "11CHST0000H3DSXC", "mm", 0.0002, -38.0, 0.022, 0.003),
]
START = -0.005
END = 0.025


def main():
    write("demo.chn", [
        key("Data format edition number", "1.6"),
        key("Laboratory name", "Demo laboratory"),
        key("Title", "Frontal impact, demo"),
        key("Number of channels", str(len(CHANNELS))),
    ] + [key(f"Name of channel {n:03d}", c[0]) for n, c in enumerate(CHANNELS, 1)])

    for n, (name, code, unit, interval, peak, width, delay) in enumerate(CHANNELS, 1):
        count = int(round((END - START) / interval)) + 1
        lines = [
            key("Instrumentation standard", "ISO 6487"),
            key("Name of the channel", name),
            key("Channel code", code),
            key("Comments", f"demo channel {n}"),
            key("Unit", unit),
            key("Sampling interval", f"{interval:g}"),
            key("Time of first sample", f"{START:g}"),
            key("Number of samples", str(count)),
        ]
        for i in range(count):
            t = START + i * interval
            lines.append(f"{pulse(t, peak, width, delay):.4f}")
        write(f"demo.{n:03d}", lines)


if __name__ == "__main__":
    main()
