// The extent of one channel of a 512 MiB block-storage data file, and the
// peak memory it adds. Target: less than 32 MiB of peak memory on top of what
// the process held before. For contrast, loading the same channel's values
// into memory (as GetValues does) is measured the same way.
//
// The measurement is generated into a directory of its own in the temporary
// directory ($TMPDIR) and deleted at the end.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "files/header_reader.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

constexpr int kChannels = 16;  // REAL32 each: rows of 64 bytes
constexpr int64_t kRowBytes = kChannels * 4;
constexpr int64_t kFileBytes = int64_t(512) << 20;  // 512 MiB
constexpr int64_t kRows = kFileBytes / kRowBytes;
constexpr int kMeasuredChannel = 5;

// A header with kChannels block channels and their data file.
struct BlockMeasurement {
    bench::ScratchDir dir;
    std::string header = dir.File("block.dat");

    BlockMeasurement() {
        std::ofstream text(header, std::ios::binary);
        text << "EBOEXTENDED{@:ENGLISH}\r\n#BEGINGLOBALHEADER\r\n1,WIN-Bench\r\n111,1e300\r\n"
                "#ENDGLOBALHEADER\r\n";
        for (int ch = 0; ch < kChannels; ++ch)
            text << "#BEGINCHANNELHEADER\r\n200,c" << ch
                 << "\r\n210,EXPLICIT\r\n211,block.r32\r\n213,BLOCK\r\n214,REAL32\r\n220," << kRows
                 << "\r\n221," << ch + 1 << "\r\n222," << kChannels << "\r\n#ENDCHANNELHEADER\r\n";
        // Rows written through a 1 MiB buffer: value of channel c in row k is
        // a sawtooth in k plus c.
        std::ofstream data(dir.File("block.r32"), std::ios::binary);
        std::vector<float> rows(static_cast<size_t>((int64_t(1) << 20) / 4));
        const int64_t rowsPerBuffer = static_cast<int64_t>(rows.size()) / kChannels;
        for (int64_t k0 = 0; k0 < kRows; k0 += rowsPerBuffer) {
            int64_t n = std::min(rowsPerBuffer, kRows - k0);
            for (int64_t k = 0; k < n; ++k)
                for (int c = 0; c < kChannels; ++c)
                    rows[size_t(k * kChannels + c)] = float((k0 + k) % 100000) * 0.5f + float(c);
            data.write(reinterpret_cast<const char *>(rows.data()),
                       static_cast<std::streamsize>(n * kRowBytes));
        }
    }
};

BlockMeasurement &Measurement() {
    static BlockMeasurement measurement;
    return measurement;
}

// Resident memory now and its peak since the last reset, in bytes. On Linux
// the peak (VmHWM) can be reset to the current size, so each iteration
// measures only what it adds; elsewhere the process-wide peak is used.
int64_t StatusField(const char *name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0) return std::stoll(line.substr(std::strlen(name))) * 1024;
    return -1;
}

bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

int64_t PeakBytes() {
    int64_t hwm = StatusField("VmHWM:");
    if (hwm >= 0) return hwm;
#ifndef _WIN32
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss) * 1024;
#else
    return -1;
#endif
}

int64_t CurrentBytes() {
    int64_t rss = StatusField("VmRSS:");
    return rss >= 0 ? rss : PeakBytes();
}

double g_extentPeakMiB = -1;

template <class Operation>
void MeasurePeak(benchmark::State &state, Operation operation) {
    const std::string header = Measurement().header;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto reader = std::make_unique<EboFile::TOEBOMatrix>();
        reader->SetFileName(header);
        reader->LoadFile(true);
        bool reset = ResetPeak();
        int64_t before = reset ? CurrentBytes() : PeakBytes();
        state.ResumeTiming();
        operation(*reader);
        state.PauseTiming();
        double added = double(PeakBytes() - before) / (1 << 20);
        if (added > worst) worst = added;
        reader.reset();
        state.ResumeTiming();
    }
    state.counters["peak_added_MiB"] = worst;
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

void BM_BlockChannelExtent(benchmark::State &state) {
    double min = 0, max = 0;
    MeasurePeak(state, [&](EboFile::TOEBOMatrix &m) {
        m.GetChannelExtend(kMeasuredChannel, min, max, -1, -1);
    });
    if (!(min == float(kMeasuredChannel) && max == float(99999) * 0.5f + float(kMeasuredChannel)))
        state.SkipWithError("wrong extent");
    g_extentPeakMiB = state.counters["peak_added_MiB"];
}
BENCHMARK(BM_BlockChannelExtent)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BlockChannelLoad(benchmark::State &state) {
    MeasurePeak(state, [&](EboFile::TOEBOMatrix &m) {
        benchmark::DoNotOptimize(m.GetValues(kMeasuredChannel));
    });
}
BENCHMARK(BM_BlockChannelLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Measurement();  // generate the file before any measurement
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_extentPeakMiB >= 0)
        std::printf(
            "peak memory added by the extent of a 512 MiB block file: %.1f MiB "
            "(target < 32 MiB) %s\n",
            g_extentPeakMiB, g_extentPeakMiB < 32 ? "met" : "MISSED");
    return 0;
}
