// Reading a 10-million-value REAL32 channel through the header reader's
// ranged read in portions of 65,536 values, against one ranged read of the
// whole channel. The driver's portion reads through IndGetValues rest on this
// read, so its ratio is the floor of theirs (their target: within 1.5x).
//
// The data file is generated into the temporary directory ($TMPDIR) and
// deleted at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/header_reader.h"

namespace {

constexpr int kValues = 10000000;
constexpr int kPortion = 65536;

struct Real32Measurement {
    std::filesystem::path dir;
    std::string header;

    Real32Measurement() {
        dir = std::filesystem::temp_directory_path() / "ebodriv_bench_ranged_read";
        std::filesystem::create_directories(dir);
        header = (dir / "ranged.dat").string();
        std::ofstream text(header, std::ios::binary);
        text << "EBOEXTENDED{@:ENGLISH}\r\n#BEGINGLOBALHEADER\r\n1,WIN-Bench\r\n111,1e300\r\n"
                "#ENDGLOBALHEADER\r\n#BEGINCHANNELHEADER\r\n200,r\r\n211,ranged.r32\r\n"
                "214,REAL32\r\n220,"
             << kValues << "\r\n#ENDCHANNELHEADER\r\n";
        std::vector<float> values(kValues);
        for (int i = 0; i < kValues; ++i) values[size_t(i)] = float(i % 4096) * 0.25f;
        std::ofstream data(dir / "ranged.r32", std::ios::binary);
        data.write(reinterpret_cast<const char *>(values.data()),
                   static_cast<std::streamsize>(values.size() * sizeof(float)));
    }
    ~Real32Measurement() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Real32Measurement &Measurement() {
    static Real32Measurement measurement;
    return measurement;
}

std::vector<double> &Output() {
    static std::vector<double> out(kValues, 1.0);
    return out;
}

void BM_WholeChannelRead(benchmark::State &state) {
    EboFile::TOEBOMatrix m;
    m.SetFileName(Measurement().header);
    m.LoadFile(true);
    std::vector<double> &out = Output();
    for (auto _ : state) {
        if (!m.ReadValues(0, 0, kValues, out.data())) state.SkipWithError("read failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}
BENCHMARK(BM_WholeChannelRead)->Unit(benchmark::kMillisecond);

void BM_PortionReads(benchmark::State &state) {
    EboFile::TOEBOMatrix m;
    m.SetFileName(Measurement().header);
    m.LoadFile(true);
    std::vector<double> &out = Output();
    for (auto _ : state) {
        for (int first = 0; first < kValues; first += kPortion) {
            int count = std::min(kPortion, kValues - first);
            if (!m.ReadValues(0, first, count, out.data() + first))
                state.SkipWithError("read failed");
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}
BENCHMARK(BM_PortionReads)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Measurement();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto whole = reporter.times.find("BM_WholeChannelRead");
    auto portions = reporter.times.find("BM_PortionReads");
    if (whole != reporter.times.end() && portions != reporter.times.end())
        std::printf("portions of %d values / one whole read: %.2f\n", kPortion,
                    portions->second / whole->second);
    return 0;
}
