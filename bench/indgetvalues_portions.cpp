// A host reading a 10-million-value REAL32 channel through IndGetValues: in
// portions of 65,536 values (one record reused, as a host pages through a
// long sequence), against one request for the whole channel. Target: the
// portions take at most 1.5 times the whole read. Both go through the built
// module and the reference host's services, loaded by path.
//
// The measurement is generated into a directory of its own in the temporary
// directory ($TMPDIR) and deleted at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "opened_sequence.h"

namespace {

constexpr int32_t kValues = 10000000;
constexpr int32_t kPortion = 65536;

struct Real32Measurement {
    bench::ScratchDir dir;
    std::string header = bench::WriteReal32Measurement(dir, "portions", kValues);
};

// The measurement, and the module and a driver object opened on it.
struct OpenedSequence : Real32Measurement, bench::OpenedSequence {
    OpenedSequence() : bench::OpenedSequence(header) {}
};

OpenedSequence &Sequence() {
    static OpenedSequence opened;
    return opened;
}

// The seconds per iteration of each benchmark, for the ratio at the end.
std::map<std::string, double> &Seconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void Note(benchmark::State &state, const char *name, double seconds) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
    state.SetBytesProcessed(int64_t(state.iterations()) * kValues * int64_t(sizeof(float)));
    Seconds()[name] = seconds / double(state.iterations());
}

// Runs read on a new record each iteration, so that the host receives a
// block of its own each time, and notes under name the seconds of the reads
// alone (releasing the record is not timed).
template <class Read>
void TimeReads(benchmark::State &state, const char *name, Read read) {
    OpenedSequence &s = Sequence();
    char attribute[] = "values";
    double seconds = 0.0;
    for (auto _ : state) {
        ToValueDa record{};
        record.attribute = attribute;
        const auto begin = std::chrono::steady_clock::now();
        read(s, record);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        s.Release(record);
    }
    Note(state, name, seconds);
}

void BM_WholeChannel(benchmark::State &state) {
    TimeReads(state, "whole", [](OpenedSequence &s, ToValueDa &record) {
        s.Read(record, 1, kValues);
        benchmark::DoNotOptimize(record.data);
    });
}

// One record reused for every portion, as a host pages through a long
// sequence.
void BM_Portions65536(benchmark::State &state) {
    TimeReads(state, "portions", [](OpenedSequence &s, ToValueDa &record) {
        for (int32_t start = 1; start <= kValues; start += kPortion) {
            s.Read(record, start, std::min(kPortion, kValues - start + 1));
            benchmark::DoNotOptimize(record.data);
        }
    });
}

BENCHMARK(BM_WholeChannel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Portions65536)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::map<std::string, double> &s = Seconds();
    if (s.count("whole") && s.count("portions") && s.at("whole") > 0)
        std::printf("portions / whole read through IndGetValues: %.3f (target: at most 1.5)\n",
                    s.at("portions") / s.at("whole"));
    return 0;
}
