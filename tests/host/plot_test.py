"""ebohost plot: the picture's size, and the drawn extremes of a channel of
ten million values found where the data's extremes are, read back from the
PNG; the SVG is valid XML of the size asked for. Run by ctest with
EBOHOST_COMMAND naming the command."""
import json
import os
import resource
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

import numpy as np

EBOHOST = os.environ["EBOHOST_COMMAND"]
N = 10_000_000
STEP = 0.001
HIGH, LOW = (2_500_000, 30000), (7_000_000, -30000)


def read_png(path):
    """Width, height and an array of RGB pixels of an 8-bit RGB/RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6)
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = np.zeros((height, stride), dtype=np.int32)
    prev = np.zeros(stride, dtype=np.int32)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = np.frombuffer(raw, np.uint8, stride, y * (stride + 1) + 1).astype(np.int32)
        if kind == 0:
            out = line
        elif kind == 2:
            out = (line + prev) & 255
        else:  # sub, average, paeth: byte by byte
            out = np.zeros(stride, dtype=np.int32)
            for i in range(stride):
                a = out[i - channels] if i >= channels else 0
                b, c = prev[i], prev[i - channels] if i >= channels else 0
                if kind == 1:
                    p = a
                elif kind == 3:
                    p = (a + b) // 2
                else:
                    pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                    p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                out[i] = (line[i] + p) & 255
        rows[y] = out
        prev = out
    return width, height, rows.reshape(height, width, channels)[:, :, :3]


class PlotTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="ebohost-plot-")
        values = (1000 * np.sin(np.arange(N) * 2e-6)).astype("<i2")
        values[HIGH[0]], values[LOW[0]] = HIGH[1], LOW[1]
        values.tofile(os.path.join(cls.dir, "long.i16"))
        header = ["#BEGINGLOBALHEADER", "1,WINDOWS test", "2,1.0", "#ENDGLOBALHEADER",
                  "#BEGINCHANNELHEADER", "200,Zeit", "202,s", "210,IMPLIZIT", "214,REAL64",
                  "220,%d" % N, "240,0", "241,%g" % STEP, "#ENDCHANNELHEADER",
                  "#BEGINCHANNELHEADER", "200,Kraft", "202,N", "210,EXPLIZIT",
                  "211,long.i16", "213,KANAL", "214,INT16", "220,%d" % N, "221,1",
                  "#ENDCHANNELHEADER"]
        cls.path = os.path.join(cls.dir, "long.dat")
        with open(cls.path, "w") as f:
            f.write("\r\n".join(header) + "\r\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def plot(self, name, *options):
        out = os.path.join(self.dir, name)
        # Far less address space than the channel's values as doubles would
        # take twice over: the plot holds a few values per pixel column.
        limit = 512 << 20
        result = subprocess.run(
            [EBOHOST, "plot", self.path, "Kraft", "-o", out, "--json", *options],
            capture_output=True,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return out, json.loads(result.stdout)

    def test_png_extremes_where_the_data_has_them(self):
        out, doc = self.plot("long.png", "--width", "800", "--height", "400")
        width, height, pixels = read_png(out)
        self.assertEqual((width, height), (800, 400))
        area, time, value = doc["area"], doc["time"], doc["value"]
        self.assertEqual((time["from"], time["to"]), (0.0, (N - 1) * STEP))

        def x_of(t):
            return area["left"] + (t - time["from"]) / (time["to"] - time["from"]) * (
                area["right"] - area["left"])

        def y_of(v):
            return area["bottom"] - (v - value["from"]) / (value["to"] - value["from"]) * (
                area["bottom"] - area["top"])

        # The channel's colour, also where the line's edge blends it with
        # the white (the grid and the text are grey and black).
        r, g, b = doc["channels"][0]["color"]
        near = (pixels[:, :, 2] - pixels[:, :, 0]) > 0.25 * (b - r)
        ys, xs = np.nonzero(near)
        top, bottom = ys.argmin(), ys.argmax()
        self.assertAlmostEqual(xs[top], x_of(HIGH[0] * STEP), delta=2)
        self.assertAlmostEqual(ys[top], y_of(HIGH[1]), delta=2)
        self.assertAlmostEqual(xs[bottom], x_of(LOW[0] * STEP), delta=2)
        self.assertAlmostEqual(ys[bottom], y_of(LOW[1]), delta=2)
        # The sine between them is drawn too, across the whole width.
        self.assertGreater(len(set(xs)), 0.95 * (area["right"] - area["left"]))

    def test_time_range_leaves_the_extremes_out(self):
        out, doc = self.plot("range.png", "--from", "3000", "--to", "6000")
        self.assertEqual((doc["time"]["from"], doc["time"]["to"]), (3000, 6000))
        # Only the sine between the spikes: its extent is within +-1000.
        self.assertGreater(doc["value"]["from"], -1200)
        self.assertLess(doc["value"]["to"], 1200)

    def test_svg_is_a_picture_of_the_size_asked_for(self):
        out, _ = self.plot("long.svg", "--width", "640", "--height", "320")
        root = ET.parse(out).getroot()
        self.assertTrue(root.tag.endswith("svg"))
        self.assertEqual(root.get("viewBox"), "0 0 640 320")
        self.assertTrue(any(e.tag.endswith("path") for e in root.iter()))


if __name__ == "__main__":
    unittest.main()
