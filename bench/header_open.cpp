// Opening header files, against a plain line scan of the same bytes.
//
// Wide headers: a driver object made, IndInitialize and IndLoadModel on a
// header of 10,000 channel sections (and 100,000, to show that the cost grows
// with the channel count and no faster), through the built module and the
// reference host's services, loaded by path; wide10k_distinct is the 10,000
// channels with numbers that differ from section to section. Target: within
// 3 times the line scan.
//
// Header text of any shape: the reader's LoadFile, and the open through the
// exports, on headers made of empty channel sections, of bare line ends and
// of comment lines. Target: at least 200 MB/s of text each; the line scan is
// printed beside them.
//
// The header's text reader alone (every line of a wide header read as a key
// line) is printed beside the line scan too: the part of the open that is
// finding lines.
//
// The files are written into a directory of their own in the temporary
// directory ($TMPDIR) and deleted at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "built_modules.h"
#include "files/ascii_file.h"
#include "files/header_reader.h"
#include "host_objects.h"
#include "host_session.h"
#include "platform/file_io.h"

namespace {

// Bytes of the files of shapes; large enough that the parse, not the
// start-up, is measured.
constexpr size_t kShapeBytes = size_t(64) << 20;

const char kGlobal[] =
    "EBOEXTENDED{@:ENGLISH}\r\n#BEGINGLOBALHEADER\r\n1,WIN-Bench\r\n2,3.1\r\n"
    "101,Wide header\r\n111,-999\r\n#ENDGLOBALHEADER\r\n";

// A header of channels sections of the keys a channel usually carries, each
// channel with a data file of its own (never read here). With distinct, the
// numbers of each section differ from those of the one before (value count,
// first value, factor, extent), as in a header of unlike channels.
std::string WideHeader(int channels, bool distinct = false) {
    std::string text = kGlobal;
    char section[1024], numbers[256];
    for (int i = 0; i < channels; ++i) {
        if (distinct)
            std::snprintf(numbers, sizeof(numbers),
                          "220,%d\r\n221,%d\r\n240,0\r\n241,%.9g\r\n250,-%d.%02d\r\n"
                          "251,%d.%02d\r\n",
                          100000 + i, 1 + i % 64, 0.00125 + i * 1e-8, 40 + i % 9, i % 97,
                          40 + i % 7, i % 89);
        else
            std::snprintf(numbers, sizeof(numbers),
                          "220,100000\r\n221,1\r\n240,0\r\n241,0.00125\r\n250,-40.96\r\n"
                          "251,40.95\r\n");
        int n = std::snprintf(
            section, sizeof(section),
            "#BEGINCHANNELHEADER\r\n200,Channel %d\r\n201,Acceleration of sensor %d\r\n"
            "202,m/s^2\r\n210,EXPLICIT\r\n211,wide%05d.i16\r\n213,CHANNEL\r\n214,INT16\r\n"
            "%s252,not_calculated\r\n253,not monotone\r\n254,-999\r\n260,Numeric\r\n"
            "#ENDCHANNELHEADER\r\n",
            i, i, i, numbers);
        text.append(section, size_t(n));
    }
    return text;
}

// About kShapeBytes of text: head, repeats of piece, tail.
std::string Shape(const std::string &head, const std::string &piece, const std::string &tail) {
    std::string text = head;
    text.reserve(kShapeBytes + piece.size() + tail.size());
    while (text.size() < kShapeBytes) text += piece;
    return text + tail;
}

// Each file is written when a benchmark first asks for it, so that a run
// filtered to some benchmarks writes only their files.
struct Files {
    bench::ScratchDir dir;
    std::map<std::string, std::string> paths;  // by name
    std::map<std::string, int64_t> bytes;

    const std::string &Path(const std::string &name) {
        auto known = paths.find(name);
        if (known != paths.end()) return known->second;
        const std::string text = Text(name);
        bytes[name] = int64_t(text.size());
        return paths[name] = dir.Write(name + ".dat", text);
    }
    static std::string Text(const std::string &name) {
        if (name == "wide10k") return WideHeader(10000);
        if (name == "wide100k") return WideHeader(100000);
        if (name == "wide10k_distinct") return WideHeader(10000, true);
        if (name == "empty_sections")
            return Shape(kGlobal, "#BEGINCHANNELHEADER\r\n#ENDCHANNELHEADER\r\n", "");
        if (name == "bare_line_ends") return Shape(kGlobal, "\r\n", "");
        // Data-set comment lines (key 102) filling the global section.
        return Shape("#BEGINGLOBALHEADER\r\n1,WIN-Bench\r\n", "102,comment\r\n",
                     "#ENDGLOBALHEADER\r\n");
    }
};

Files &TheFiles() {
    static Files files;
    return files;
}

// The baseline: read the file in 1 MiB pieces and count its line ends.
void BM_LineScan(benchmark::State &state, const std::string &name) {
    Files &files = TheFiles();
    const std::string &path = files.Path(name);  // written before the timing starts
    std::vector<char> buffer(size_t(1) << 20);
    for (auto _ : state) {
        platform::InputFile file;
        if (!file.Open(path)) state.SkipWithError("cannot open");
        int64_t lines = 0, got;
        while ((got = file.Read(buffer.data(), int64_t(buffer.size()))) > 0) {
            const char *p = buffer.data(), *end = p + got;
            while ((p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))) !=
                   nullptr) {
                ++lines;
                ++p;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * files.bytes[name]);
}

// The reader alone: LoadFile of the header (no values).
void BM_ReaderLoad(benchmark::State &state, const std::string &name) {
    Files &files = TheFiles();
    const std::string &path = files.Path(name);
    for (auto _ : state) {
        EboFile::TOEBOMatrix reader;
        reader.SetFileName(path);
        if (!reader.LoadFile(true)) state.SkipWithError("LoadFile failed");
        benchmark::DoNotOptimize(reader.GetChannelCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * files.bytes[name]);
}

// The header's text reader alone: the file read whole, then every line
// taken as a key line, as the reader's scan of the channel sections does.
void BM_TextLines(benchmark::State &state, const std::string &name) {
    Files &files = TheFiles();
    const std::string &path = files.Path(name);
    for (auto _ : state) {
        EboFile::TOASCIIFile text;
        if (!text.LoadText(path)) state.SkipWithError("LoadText failed");
        EboFile::LineKind kind;
        int32_t key;
        std::string_view value;
        int64_t keys = 0;
        while (text.ReadKeyLineText(kind, key, value)) keys += kind == EboFile::LineKind::Key;
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * files.bytes[name]);
}

// The host's way: create, IndSetParameter, IndInitialize, IndLoadModel,
// delete, through the exports.
struct Session {
    ebohost::HostSession session;
    Session() {
        std::string error;
        if (!ebotest::LoadBuiltModules(session, error)) Die(error);
        ebohost::StatusRecord st(session.host());
        if (session.Bind(st.ptr()) != EBODRIV_OK) Die("IndDriverInit failed");
    }
    void Open(const std::string &path) {
        const ebohost::DriverApi &api = session.api();
        ebohost::StatusRecord st(session.host());
        EboDriver driver = nullptr;
        api.IndCreateDriverObject(&driver, st.ptr());
        ebohost::HostString text(session.host(), path);
        st.set_code(EBODRIV_OK);
        api.IndSetParameter(driver, text.ptr(), st.ptr());
        api.IndInitialize(driver, st.ptr());
        if (st.code() != EBODRIV_OK) Die("IndInitialize failed");
        ebohost::HostString model(session.host(), "");
        char **modelOut = model.ptr();
        api.IndLoadModel(driver, &modelOut, 1, st.ptr());
        if (st.code() != EBODRIV_OK) Die("IndLoadModel failed");
        api.IndDeleteDriverObject(driver, 0);
    }
    [[noreturn]] static void Die(const std::string &why) {
        std::fprintf(stderr, "bench: %s\n", why.c_str());
        std::exit(2);
    }
};

void BM_OpenThroughExports(benchmark::State &state, const std::string &name) {
    static Session session;
    Files &files = TheFiles();
    const std::string &path = files.Path(name);
    for (auto _ : state) session.Open(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * files.bytes[name]);
}

const char *const kWide[] = {"wide10k", "wide100k", "wide10k_distinct"};
const char *const kShapes[] = {"empty_sections", "bare_line_ends", "comment_lines"};

void Register() {
    for (const char *name : kWide) {
        benchmark::RegisterBenchmark((std::string("BM_LineScan/") + name).c_str(), BM_LineScan,
                                     std::string(name))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_OpenThroughExports/") + name).c_str(),
                                     BM_OpenThroughExports, std::string(name))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_TextLines/") + name).c_str(), BM_TextLines,
                                     std::string(name))
            ->Unit(benchmark::kMillisecond);
    }
    for (const char *name : kShapes) {
        benchmark::RegisterBenchmark((std::string("BM_LineScan/") + name).c_str(), BM_LineScan,
                                     std::string(name))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_ReaderLoad/") + name).c_str(),
                                     BM_ReaderLoad, std::string(name))
            ->Unit(benchmark::kMillisecond);
        // What a host waits for: the reader's load and the driver's own work.
        benchmark::RegisterBenchmark((std::string("BM_OpenThroughExports/") + name).c_str(),
                                     BM_OpenThroughExports, std::string(name))
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char **argv) {
    Register();
    bench::TimesReporter reporter;
    if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
    // Ratios of real times, then of CPU times (steadier on a loaded machine).
    for (const bool cpu : {false, true}) {
        const auto &t = cpu ? reporter.cpuTimes : reporter.times;
        const char *kind = cpu ? "CPU time" : "real time";
        auto time = [&](const std::string &name) {
            auto it = t.find(name);
            return it == t.end() ? -1.0 : it->second;
        };
        for (const char *name : kWide) {
            double open = time(std::string("BM_OpenThroughExports/") + name);
            double scan = time(std::string("BM_LineScan/") + name);
            if (open > 0 && scan > 0)
                std::printf("%s, %s: open through the exports / line scan: %.2f (target <= 3.00) %s\n",
                            kind, name, open / scan, open / scan <= 3.0 ? "met" : "MISSED");
            double lines = time(std::string("BM_TextLines/") + name);
            if (lines > 0 && scan > 0)
                std::printf("%s, %s: text reader's key lines / line scan: %.2f\n", kind, name,
                            lines / scan);
        }
        double open10k = time("BM_OpenThroughExports/wide10k");
        double open100k = time("BM_OpenThroughExports/wide100k");
        if (open10k > 0 && open100k > 0)
            std::printf("%s: open of 100,000 / of 10,000 channels: %.1f (linear: 10)\n", kind,
                        open100k / open10k);
        for (const char *name : kShapes) {
            double scan = time(std::string("BM_LineScan/") + name);
            for (const char *way : {"BM_ReaderLoad/", "BM_OpenThroughExports/"}) {
                double load = time(std::string(way) + name);
                if (load <= 0) continue;
                // The times are in the unit asked for, milliseconds.
                double mbPerSecond = double(TheFiles().bytes[name]) / 1e6 / (load / 1e3);
                std::printf("%s, %s%s: %.0f MB/s of header text (target >= 200) %s; / line scan: %.2f\n",
                            kind, way + 3, name, mbPerSecond, mbPerSecond >= 200 ? "met" : "MISSED",
                            scan > 0 ? load / scan : 0.0);
            }
        }
    }
    return 0;
}
