// Hostile measurement files through the exports: counts and indexes that are
// huge, negative or out of range, row layouts the block reader must refuse or
// read in pieces, data file names with path components and device names, NaN
// markers, a million channels and a header line of 100 MiB. Each must give a
// clear status (the documented code, or values with no-values where the file
// holds none) without crashing, reading outside the header's directory,
// blocking on a device, or allocating by the counts alone. The big files are
// written at test time.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "../common/header_text.h"
#include "../common/scratch_dir.h"
#include "boundary.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace ebotest {
namespace {

using testing_support::ScratchDir;

constexpr double kNoValue = 1.1111111e300;  // the host's double no-value default
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using mme_test::Lines;

// A header of the given channel sections, its global section "1,WINDOWS" and
// the lines of global.
std::string Header(const std::vector<std::vector<std::string>> &channels,
                   const std::vector<std::string> &global = {}) {
    HeaderShape shape{.global = {"1,WINDOWS"}, .channels = channels};
    shape.global.insert(shape.global.end(), global.begin(), global.end());
    return HeaderText(shape);
}

template <typename T>
std::string Bytes(std::initializer_list<T> values) {
    std::string out;
    for (T v : values) out.append(reinterpret_cast<const char *>(&v), sizeof v);
    return out;
}

// An explicit channel: name, data file, type and count, then more lines.
std::vector<std::string> Explicit(const std::string &file, const std::string &type,
                                  const std::string &count, std::vector<std::string> more = {}) {
    std::vector<std::string> lines = {"200,c", "210,EXPLIZIT", "211," + file, "214," + type,
                                      "220," + count};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// One request and what must come back: the status code, and when given the
// number of values and the first values (DT_DOUBLE or DT_LONG compared as
// doubles, NaN matching NaN) or the length of a text.
struct Probe {
    const char *entity;
    int32_t index;
    const char *attribute;
    int32_t start;
    int32_t requested;
    int32_t code;
    int32_t count = -1;
    std::vector<double> values = {};
    int64_t textLength = -1;
};

struct HostileCase {
    const char *name;
    // Writes the files into the directory and answers the path to open.
    std::function<std::string(const ScratchDir &)> make;
    int32_t openCode;
    int32_t channels;  // -1: not looked at
    std::vector<Probe> probes;
    // More than a 32-bit address space may hold: there the open may answer 81
    // instead, after which the same driver object opens a small file.
    bool beyond32Bits = false;
};

std::ostream &operator<<(std::ostream &os, const HostileCase &c) {
    return os << c.name;
}

std::string OneHeader(const ScratchDir &dir, const std::string &text) {
    return dir.Write("m.dat", text);
}

std::vector<HostileCase> Cases() {
    std::vector<HostileCase> cases;
    const std::string two16 = Bytes<int16_t>({1, 2});

    cases.push_back(
        {"value_count_of_2147483647",
         [=](const ScratchDir &dir) {
             dir.Write("d.i16", two16);
             return OneHeader(dir, Header({Explicit("d.i16", "INT16", "2147483647")}));
         },
         EBODRIV_OK,
         1,
         {{"EBOChannel", 0, "no_of_values", 1, 1, EBODRIV_OK, 1, {2147483647.0}},
          {"EBOChannel", 0, "maximum", 1, 1, EBODRIV_OK, 1, {2.0}},
          {"double_sequence", 0, "values", 1, 3, EBODRIV_OK, 3, {1.0, 2.0, kNoValue}},
          {"double_sequence", 0, "values", 2147483640, 100, EBODRIV_OK, 8, {kNoValue}}}});
    cases.push_back({"negative_value_count",
                     [=](const ScratchDir &dir) {
                         dir.Write("d.i16", two16);
                         return OneHeader(dir, Header({Explicit("d.i16", "INT16", "-5")}));
                     },
                     EBODRIV_OK,
                     1,
                     {{"EBOChannel", 0, "no_of_values", 1, 1, EBODRIV_OK, 1, {0.0}},
                      {"double_sequence", 0, "values", 1, 3, EBODRIV_OK, 0}}});
    cases.push_back({"value_count_beyond_32_bits",
                     [=](const ScratchDir &dir) {
                         dir.Write("d.i16", two16);
                         return OneHeader(dir, Header({Explicit("d.i16", "INT16", "1e12")}));
                     },
                     EBODRIV_OK,
                     1,
                     {{"EBOChannel", 0, "no_of_values", 1, 1, EBODRIV_OK, 1, {0.0}}}});
    cases.push_back(
        {"first_value_index_of_2147483647",
         [=](const ScratchDir &dir) {
             dir.Write("d.i16", two16);
             return OneHeader(dir, Header({Explicit("d.i16", "INT16", "2", {"221,2147483647"})}));
         },
         EBODRIV_OK,
         1,
         {{"double_sequence", 0, "values", 1, 2, EBODRIV_OK, 2, {kNoValue, kNoValue}}}});
    cases.push_back({"negative_first_value_index",
                     [=](const ScratchDir &dir) {
                         dir.Write("d.i16", two16);
                         return OneHeader(dir,
                                          Header({Explicit("d.i16", "INT16", "2", {"221,-100"}),
                                                  Explicit("d.i16", "INT16", "2",
                                                           {"213,BLOCK", "222,1", "221,-100"})}));
                     },
                     EBODRIV_OK,
                     2,
                     {{"double_sequence", 0, "values", 1, 2, EBODRIV_NO_VALUE},
                      {"double_sequence", 1, "values", 1, 2, EBODRIV_NO_VALUE}}});
    cases.push_back({"negative_block_offset",
                     [=](const ScratchDir &dir) {
                         dir.Write("d.i16", two16);
                         return OneHeader(
                             dir,
                             Header({Explicit("d.i16", "INT16", "2", {"213,BLOCK", "222,-3"})}));
                     },
                     EBODRIV_OK,
                     1,
                     {{"double_sequence", 0, "values", 1, 2, EBODRIV_NO_VALUE}}});
    cases.push_back({"block_offset_below_the_value_width",
                     [=](const ScratchDir &dir) {
                         // No row length, and a file of 10 bytes for 2 REAL64 values: rows
                         // of 5 bytes; 222 before 214 gives no row length either.
                         dir.Write("d.r64", std::string(10, '\0'));
                         return OneHeader(
                             dir, Header({Explicit("d.r64", "REAL64", "2", {"213,BLOCK"}),
                                          {"200,c", "210,EXPLIZIT", "211,d.r64", "213,BLOCK",
                                           "222,1", "214,REAL64", "220,2"}}));
                     },
                     EBODRIV_OK,
                     2,
                     {{"EBOChannel", 0, "offset_for_block", 1, 1, EBODRIV_OK, 1},
                      {"double_sequence", 0, "values", 1, 2, EBODRIV_NO_VALUE},
                      {"double_sequence", 1, "values", 1, 2, EBODRIV_NO_VALUE}}});
    cases.push_back(
        {"rows_longer_than_4_KiB",
         [=](const ScratchDir &dir) {
             // Rows of 1000 REAL64 values (8000 bytes), the channel third in
             // each row; the last row ends right after the channel's value.
             std::string rows;
             for (int k = 0; k < 3; ++k) {
                 std::string row(8000, '\0');
                 double v = 1.5 + k;
                 std::memcpy(&row[16], &v, 8);
                 rows += k < 2 ? row : row.substr(0, 24);
             }
             dir.Write("d.r64", rows);
             return OneHeader(
                 dir,
                 Header({Explicit("d.r64", "REAL64", "4", {"213,BLOCK", "221,3", "222,1000"})}));
         },
         EBODRIV_OK,
         1,
         {{"EBOChannel", 0, "offset_for_block", 1, 1, EBODRIV_OK, 1, {8000.0}},
          {"double_sequence", 0, "values", 1, 4, EBODRIV_OK, 4, {1.5, 2.5, 3.5, kNoValue}},
          {"EBOChannel", 0, "maximum", 1, 1, EBODRIV_OK, 1, {3.5}}}});
    cases.push_back({"data_file_names_with_path_components",
                     [=](const ScratchDir &dir) {
                         // Each name points outside the header's directory; only a file of
                         // that name beside the header is read (7.0), never the one outside
                         // (99.0).
                         dir.Write("outside.r64", Bytes<double>({99.0}));
                         const std::string sub = dir.File("sub");
                         std::filesystem::create_directory(sub);
                         dir.Write("sub/outside.r64", Bytes<double>({7.0}));
                         return dir.Write(
                             "sub/m.dat",
                             Header({Explicit("../outside.r64", "REAL64", "1"),
                                     Explicit("..\\outside.r64", "REAL64", "1"),
                                     Explicit(dir.File("outside.r64"), "REAL64", "1"),
                                     Explicit("C:\\x\\..\\..\\outside.r64", "REAL64", "1"),
                                     Explicit("../missing.r64", "REAL64", "1")}));
                     },
                     EBODRIV_OK,
                     5,
                     {{"double_sequence", 0, "values", 1, 1, EBODRIV_OK, 1, {7.0}},
                      {"double_sequence", 1, "values", 1, 1, EBODRIV_OK, 1, {7.0}},
                      {"double_sequence", 2, "values", 1, 1, EBODRIV_OK, 1, {7.0}},
                      {"double_sequence", 3, "values", 1, 1, EBODRIV_OK, 1, {7.0}},
                      {"double_sequence", 4, "values", 1, 1, EBODRIV_NO_VALUE}}});
    {
        // Device names, a directory and (where there are any) a FIFO, and
        // names of no file at all (empty, ".", "..", a directory's name with
        // its separator): none is a data file, and nothing blocks.
        const std::vector<std::string> names = {"CON", "COM1", "/dev/zero", "dir.r64", "fifo.r64",
                                                "",    ".",    "..",        "sub/",    "sub\\"};
        std::vector<Probe> probes;
        for (int32_t i = 0; i < int32_t(names.size()); ++i)
            probes.push_back({"double_sequence", i, "values", 1, 1, EBODRIV_NO_VALUE});
        probes.push_back({"EBOChannel", 4, "maximum", 1, 1, EBODRIV_OK, 1});
        probes.push_back({"EBOChannel", 7, "maximum", 1, 1, EBODRIV_OK, 1});
        cases.push_back({"data_file_names_of_devices_and_of_no_file",
                         [=](const ScratchDir &dir) {
                             std::filesystem::create_directory(dir.File("dir.r64"));
                             std::filesystem::create_directory(dir.File("sub"));
#ifndef _WIN32
                             mkfifo(dir.File("fifo.r64").c_str(), 0600);
#endif
                             std::vector<std::vector<std::string>> channels;
                             for (const std::string &name : names)
                                 channels.push_back(Explicit(name, "REAL64", "1"));
                             return OneHeader(dir, Header(channels));
                         },
                         EBODRIV_OK,
                         int32_t(names.size()),
                         probes});
    }
    cases.push_back(
        {"nan_markers",
         [=](const ScratchDir &dir) {
             // NaN as the file's no-value (inherited by the first channel) and
             // as a channel's own (written "-nan": a channel number cannot
             // start with a letter, so "254,NaN" is the marker 0.0): only NaN
             // values are no-values.
             dir.Write("d.r32",
                       Bytes<float>({1.0f, std::numeric_limits<float>::quiet_NaN(), -3.0f, 0.0f}));
             return OneHeader(
                 dir, Header({Explicit("d.r32", "REAL32", "4"),
                              Explicit("d.r32", "REAL32", "4", {"254,-nan", "255,1", "241,2"}),
                              Explicit("d.r32", "REAL32", "4", {"254,NaN"})},
                             {"111,NaN"}));
         },
         EBODRIV_OK,
         3,
         {{"double_sequence", 0, "values", 1, 4, EBODRIV_OK, 4, {1.0, kNoValue, -3.0, 0.0}},
          {"double_sequence", 1, "values", 1, 4, EBODRIV_OK, 4, {2.0, kNoValue, -6.0, 0.0}},
          {"double_sequence", 2, "values", 1, 4, EBODRIV_OK, 4, {1.0, kNoValue, -3.0, kNoValue}},
          {"EBOChannel", 0, "maximum", 1, 1, EBODRIV_OK, 1, {1.0}},
          {"EBOChannel", 0, "minimum", 1, 1, EBODRIV_OK, 1, {-3.0}},
          {"EBOChannel", 1, "novalue", 1, 1, EBODRIV_OK, 1, {kNaN}},
          {"EBOMatrix", 0, "novalue", 1, 1, EBODRIV_OK, 1, {kNaN}}}});
    cases.push_back(
        {"nan_values_under_numeric_markers",
         [=](const ScratchDir &dir) {
             // A NaN in the data, and as a numbered channel attribute, where
             // every marker is a number: it cannot be compared with them, so
             // it is a no-value too, and stays out of the extent.
             dir.Write("d.r32",
                       Bytes<float>({1.0f, std::numeric_limits<float>::quiet_NaN(), -3.0f, 5.0f}));
             return OneHeader(
                 dir, Header({Explicit("d.r32", "REAL32", "4", {"270,-nan", "271,2.5"}),
                              Explicit("d.r32", "REAL32", "4", {"254,5", "241,2"})},
                             {"111,-999"}));
         },
         EBODRIV_OK,
         2,
         {{"double_sequence", 0, "values", 1, 4, EBODRIV_OK, 4, {1.0, kNoValue, -3.0, 5.0}},
          {"double_sequence", 1, "values", 1, 4, EBODRIV_OK, 4, {2.0, kNoValue, -6.0, 10.0}},
          {"EBOChannel", 0, "ChnAttrVal1", 1, 1, EBODRIV_OK, 1, {kNoValue}},
          {"EBOChannel", 0, "ChnAttrVal2", 1, 1, EBODRIV_OK, 1, {2.5}},
          {"EBOChannel", 0, "maximum", 1, 1, EBODRIV_OK, 1, {5.0}},
          {"EBOChannel", 0, "minimum", 1, 1, EBODRIV_OK, 1, {-3.0}},
          {"localcolumn", 1, "maximum", 1, 1, EBODRIV_OK, 1, {10.0}}}});
    cases.push_back({"a_million_channels",
                     [=](const ScratchDir &dir) {
                         std::string text = Header({});
                         const std::string section = "#BEGINCHANNELHEADER\r\n#ENDCHANNELHEADER\r\n";
                         text.reserve(text.size() + section.size() * 1000000 + 64);
                         for (int i = 0; i < 999999; ++i) text += section;
                         text += "#BEGINCHANNELHEADER\r\n200,last\r\n#ENDCHANNELHEADER\r\n";
                         return OneHeader(dir, text);
                     },
                     EBODRIV_OK,
                     1000000,
                     {{"EBOChannel", 999999, "name", 1, 1, EBODRIV_OK, 1, {}, 4},
                      {"EBOChannel", 999998, "no_of_values", 1, 1, EBODRIV_OK, 1, {0.0}}},
                     true});
    cases.push_back({"a_header_line_of_100_MiB",
                     [=](const ScratchDir &dir) {
                         // The title line, and a last line without a line end, both huge.
                         std::string text = "#BEGINGLOBALHEADER\r\n1,WINDOWS\r\n101,";
                         text.append(size_t(100) << 20, 'x');
                         text +=
                             "\r\n#ENDGLOBALHEADER\r\n#BEGINCHANNELHEADER\r\n200,c\r\n"
                             "#ENDCHANNELHEADER\r\n102,";
                         text.append(size_t(100) << 20, 'y');
                         return OneHeader(dir, text);
                     },
                     EBODRIV_OK,
                     1,
                     {{"EBOMatrix", 0, "title", 1, 1, EBODRIV_OK, 1, {}, int64_t(100) << 20},
                      {"EBOChannel", 0, "name", 1, 1, EBODRIV_OK, 1, {}, 1}}});
    cases.push_back({"mme_channel_count_beyond_the_list",
                     [=](const ScratchDir &dir) {
                         return dir.Write(
                             "m.chn", Lines({mme_test::Key("Number of channels", "100000000")}));
                     },
                     EBODRIV_FILE_ERROR,
                     -1,
                     {}});
    cases.push_back({"mme_channel_counts_adding_up_beyond_the_list",
                     [=](const ScratchDir &dir) {
                         // Every count line adds its channels.
                         std::vector<std::string> lines(
                             4, mme_test::Key("Number of channels", "60000"));
                         return dir.Write("m.chn", Lines(lines));
                     },
                     EBODRIV_FILE_ERROR,
                     -1,
                     {}});
    cases.push_back(
        {"mme_sample_count_of_2147483647",
         [=](const ScratchDir &dir) {
             dir.Write("m.001",
                       Lines({mme_test::Key("Number of samples", "2147483647"), "1", "2"}));
             return dir.Write("m.chn", Lines({mme_test::Key("Number of channels", "1"),
                                              mme_test::Key("Name of channel 001", "x")}));
         },
         EBODRIV_OK,
         2,
         {{"double_sequence", 0, "values", 1, 3, EBODRIV_OK, 3, {1.0, 2.0, kNoValue}},
          {"double_sequence", 0, "values", 2147483647, 5, EBODRIV_OK, 1, {kNoValue}},
          {"EBOChannel", 0, "maximum", 1, 1, EBODRIV_OK, 1, {2.0}},
          {"EBOChannel", 1, "no_of_values", 1, 1, EBODRIV_OK, 1, {2147483647.0}}}});
    return cases;
}

class HostileHeaderTest : public BoundaryTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileHeaderTest, GivesAClearStatus) {
    const HostileCase &c = GetParam();
    ScratchDir dir;
    const std::string path = c.make(dir);
    Driver d;
    const int32_t code = d.Open(path);
    if (sizeof(void *) == 4 && c.beyond32Bits && code == EBODRIV_NO_MEMORY) {
        EXPECT_EQ(d.Open(dir.Write("small.dat", Header({{"200,small"}}))), EBODRIV_OK);
        Status st;
        EXPECT_EQ(CountInstances(d, "EBOChannel", st.ptr()), 1);
        return;
    }
    ASSERT_EQ(code, c.openCode);
    if (c.channels >= 0) {
        Status st;
        EXPECT_EQ(CountInstances(d, "EBOChannel", st.ptr()), c.channels);
    }
    for (const Probe &p : c.probes) {
        SCOPED_TRACE(std::string(p.entity) + " " + std::to_string(p.index) + " " + p.attribute +
                     " from " + std::to_string(p.start));
        Status st;
        std::vector<OwnedId> ids = GetInstances(d, p.entity, p.index, 1, st.ptr());
        ASSERT_EQ(ids.size(), 1u);
        ValueRecord record(p.attribute, p.start, p.requested);
        Status valueStatus;
        Api().IndGetValues(d, ids[0].get(), record.ptr(), valueStatus.ptr());
        EXPECT_EQ(valueStatus.code(), p.code);
        if (p.count >= 0) {
            EXPECT_EQ(record.count(), p.count);
        }
        for (size_t i = 0; i < p.values.size() && int32_t(i) < record.count(); ++i) {
            double got = record.type() == EBODRIV_DT_LONG ? record.At<int32_t>(int32_t(i))
                                                          : record.At<double>(int32_t(i));
            if (std::isnan(p.values[i])) {
                EXPECT_TRUE(std::isnan(got)) << "value " << i << " is " << got;
            } else {
                EXPECT_EQ(got, p.values[i]) << "value " << i;
            }
        }
        if (p.textLength >= 0 && record.count() > 0) {
            EXPECT_EQ(int64_t(record.Text(0).size()), p.textLength);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileHeaderTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ebotest
