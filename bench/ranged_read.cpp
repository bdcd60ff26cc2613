// Reading a 10-million-value REAL32 channel through the header reader's
// ranged read in portions of 65,536 values, against one ranged read of the
// whole channel. The driver's portion reads through IndGetValues rest on this
// read, so its ratio is the floor of theirs (their target: within 1.5x).
//
// The measurement is generated into a directory of its own in the temporary
// directory ($TMPDIR) and deleted at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "files/header_reader.h"

namespace {

constexpr int kValues = 10000000;
constexpr int kPortion = 65536;

struct Real32Measurement {
    bench::ScratchDir dir;
    std::string header = bench::WriteReal32Measurement(dir, "ranged", kValues);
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

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Measurement();
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto whole = reporter.times.find("BM_WholeChannelRead");
    auto portions = reporter.times.find("BM_PortionReads");
    if (whole != reporter.times.end() && portions != reporter.times.end())
        std::printf("portions of %d values / one whole read: %.2f\n", kPortion,
                    portions->second / whole->second);
    return 0;
}
