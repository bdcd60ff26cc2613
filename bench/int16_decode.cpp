// Decoding a 64 MiB INT16 channel into doubles, against a plain memcpy of
// the resulting doubles. Target: the decode takes at most twice the copy.
// The decode is the step every read of the reader runs: decode, scaling and
// no-value marking in cache-sized tiles.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "files/channel_value_reader.h"
#include "files/number_format.h"

namespace {

constexpr size_t kStoredBytes = size_t(64) << 20;
constexpr size_t kValues = kStoredBytes / 2;

struct Buffers {
    std::vector<unsigned char> stored;
    std::vector<double> decoded;
    std::vector<double> copy;
    Buffers() : stored(kStoredBytes), decoded(kValues), copy(kValues) {
        std::mt19937 random(1);
        for (unsigned char &b : stored) b = static_cast<unsigned char>(random());
        // Touch every page of both outputs so that neither side pays for page faults.
        std::memset(decoded.data(), 1, kValues * sizeof(double));
        std::memset(copy.data(), 1, kValues * sizeof(double));
    }
};

Buffers &Data() {
    static Buffers buffers;
    return buffers;
}

EboFile::ChannelLayout Int16Layout() {
    EboFile::ChannelLayout layout;
    layout.stride = 2;
    layout.width = 2;
    layout.code = static_cast<int32_t>(EboFile::NumberFormat::Int16);
    return layout;
}

// Mode 0: no scaling, a marker outside the stored range (the common header);
// 1: scaled; 2: a marker inside the stored range, so every value is tested.
EboFile::ValueConversion Conversion(int64_t mode) {
    EboFile::ValueConversion c;
    c.channelNoValue = mode == 2 ? -32768.0 : 1e300;
    c.fileNoValue = 1e300;
    if (mode == 1) {
        c.scale = true;
        c.factor = 0.001;
        c.offset = -3.0;
    }
    return c;
}

void BM_DecodeInt16(benchmark::State &state) {
    Buffers &data = Data();
    EboFile::ChannelLayout layout = Int16Layout();
    EboFile::ValueConversion conversion = Conversion(state.range(0));
    for (auto _ : state) {
        EboFile::DecodeChannelValues(data.stored.data(), 2, kValues, layout, conversion,
                                     data.decoded.data());
        benchmark::DoNotOptimize(data.decoded.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kValues * sizeof(double)));
}
BENCHMARK(BM_DecodeInt16)->Arg(0)->Arg(1)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

void BM_MemcpyDoubles(benchmark::State &state) {
    Buffers &data = Data();
    for (auto _ : state) {
        std::memcpy(data.copy.data(), data.decoded.data(), kValues * sizeof(double));
        benchmark::DoNotOptimize(data.copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kValues * sizeof(double)));
}
BENCHMARK(BM_MemcpyDoubles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    bench::TimesReporter reporter;
    if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
    auto copy = reporter.times.find("BM_MemcpyDoubles");
    if (copy == reporter.times.end()) return 0;
    for (const char *name :
         {"BM_DecodeInt16/mode:0", "BM_DecodeInt16/mode:1", "BM_DecodeInt16/mode:2"}) {
        auto decode = reporter.times.find(name);
        if (decode == reporter.times.end()) continue;
        double ratio = decode->second / copy->second;
        std::printf("%s / memcpy of the doubles: %.2f (target <= 2.00) %s\n", name, ratio,
                    ratio <= 2.0 ? "met" : "MISSED");
    }
    return 0;
}
