// One IndGetValues request for all 32 Mi values of an INT16 channel with
// factor 0.5 and offset 1, through the built module and the reference host's
// services (loaded by path, as a host loads them), against:
// - a plain C++ loop on the same file: read the file, convert each value to
//   double and scale it into a fresh array (what numpy's
//   fromfile(..., '<i2').astype(float64) * 0.5 + 1.0 does, its arrays made
//   as numpy's allocator makes large ones). Target: the request takes at
//   most 2 times the loop;
// - memcpy of the resulting doubles (into memory touched before);
// - the same channel read in portions of 65,536 values, one record reused.
//   Target: at most 1.5 times the whole request.
//
// The measurement is generated into a directory of its own in the temporary
// directory ($TMPDIR) and deleted at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>

#include "bench_support.h"
#include "common/header_text.h"
#include "opened_sequence.h"
#include "platform/file_io.h"

namespace {

constexpr int32_t kValues = 32 * 1024 * 1024;
constexpr int32_t kPortion = 65536;
constexpr double kFactor = 0.5, kOffset = 1.0;

// The header and its data file: a sawtooth of INT16 values that never meets
// the no-value marker.
struct Int16Measurement {
    bench::ScratchDir dir;
    std::string header = dir.File("whole.dat"), data = dir.File("whole.i16");
    Int16Measurement() {
        std::ofstream text(header, std::ios::binary);
        text << ebotest::HeaderText(
            {.preamble = {"EBOEXTENDED{@:ENGLISH}"},
             .global = {"1,WIN-Bench", "111,-999999"},
             .channels = {{"200,whole", "210,EXPLICIT", "211,whole.i16", "214,INT16",
                           "220," + std::to_string(kValues), "240,1", "241,0.5"}}});
        std::vector<int16_t> values(static_cast<size_t>(kValues));
        for (int32_t i = 0; i < kValues; ++i) values[size_t(i)] = int16_t(i % 20000 - 10000);
        std::ofstream bytes(data, std::ios::binary);
        bytes.write(reinterpret_cast<const char *>(values.data()),
                    static_cast<std::streamsize>(values.size() * sizeof(int16_t)));
    }
};

Int16Measurement &Measurement() {
    static Int16Measurement measurement;
    return measurement;
}

bench::OpenedSequence &Sequence() {
    static bench::OpenedSequence opened(Measurement().header);
    return opened;
}

void Processed(benchmark::State &state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
    state.SetBytesProcessed(int64_t(state.iterations()) * kValues * int64_t(sizeof(double)));
}

// Runs read on a new record each iteration and gives the record's block
// back to the host afterwards, as a host that hands the values on and drops
// them does.
template <class Read>
void TimeRequests(benchmark::State &state, Read read) {
    bench::OpenedSequence &s = Sequence();
    char attribute[] = "values";
    for (auto _ : state) {
        ToValueDa record{};
        record.attribute = attribute;
        read(s, record);
        s.Release(record);
    }
    Processed(state);
}

// The whole channel in one request.
void BM_WholeRequest(benchmark::State &state) {
    TimeRequests(state, [](bench::OpenedSequence &s, ToValueDa &record) {
        s.Read(record, 1, kValues);
        benchmark::DoNotOptimize(record.data);
    });
}

// Portions of 65,536 values into one record, reused as a host pages through.
void BM_Portions65536(benchmark::State &state) {
    TimeRequests(state, [](bench::OpenedSequence &s, ToValueDa &record) {
        for (int32_t start = 1; start <= kValues; start += kPortion) {
            s.Read(record, start, std::min(kPortion, kValues - start + 1));
            benchmark::DoNotOptimize(record.data);
        }
    });
}

// An array as numpy makes a large one: mapped from the system and offered
// for transparent huge pages, so that filling it costs a page fault per
// 2 MiB rather than per 4 KiB.
class NumpyLikeArray {
public:
    explicit NumpyLikeArray(size_t bytes) : bytes_(bytes) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data_ = p == MAP_FAILED ? nullptr : p;
        if (data_ != nullptr) madvise(data_, bytes, MADV_HUGEPAGE);
    }
    ~NumpyLikeArray() {
        if (data_ != nullptr) munmap(data_, bytes_);
    }
    NumpyLikeArray(const NumpyLikeArray &) = delete;
    NumpyLikeArray &operator=(const NumpyLikeArray &) = delete;
    template <class T>
    T *As() const {
        return static_cast<T *>(data_);
    }

private:
    size_t bytes_;
    void *data_;
};

// The plain loop: the file read whole, each value converted and scaled into
// a fresh array; both arrays made as numpy makes them.
void BM_PlainLoop(benchmark::State &state) {
    const std::string &path = Measurement().data;
    for (auto _ : state) {
        platform::InputFile file;
        if (!file.Open(path)) state.SkipWithError("cannot open");
        const int64_t size = file.Size();
        const size_t n = size_t(size) / 2;
        NumpyLikeArray stored(n * sizeof(int16_t)), values(n * sizeof(double));
        const int16_t *in = stored.As<int16_t>();
        double *out = values.As<double>();
        if (in == nullptr || out == nullptr) state.SkipWithError("no memory");
        if (file.Read(stored.As<int16_t>(), size) != size) state.SkipWithError("short read");
        for (size_t i = 0; i < n; ++i) out[i] = in[i] * kFactor + kOffset;
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    Processed(state);
}

// memcpy of the result into memory touched before.
void BM_MemcpyResult(benchmark::State &state) {
    static std::vector<double> source(size_t(kValues), 1.0), target(size_t(kValues), 2.0);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(double));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    Processed(state);
}

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MemcpyResult)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeRequest)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Portions65536)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char **argv) {
    bench::TimesReporter reporter;
    if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
    // Ratios of real times, and of CPU times in brackets.
    for (const bool cpu : {false, true}) {
        const auto &t = cpu ? reporter.cpuTimes : reporter.times;
        auto time = [&](const char *name) {
            auto it = t.find(std::string(name) + "/min_time:2.000");
            return it == t.end() ? -1.0 : it->second;
        };
        const double whole = time("BM_WholeRequest"), plain = time("BM_PlainLoop"),
                     copy = time("BM_MemcpyResult"), portions = time("BM_Portions65536");
        const char *kind = cpu ? "CPU time" : "real time";
        if (whole > 0 && plain > 0)
            std::printf("%s: whole request / plain loop: %.2f (target <= 2.00) %s\n", kind,
                        whole / plain, whole / plain <= 2.0 ? "met" : "MISSED");
        if (whole > 0 && copy > 0)
            std::printf("%s: whole request / memcpy of the result: %.2f\n", kind, whole / copy);
        if (whole > 0 && portions > 0)
            std::printf("%s: portions of 65,536 / whole request: %.2f (target <= 1.50) %s\n", kind,
                        portions / whole, portions / whole <= 1.5 ? "met" : "MISSED");
    }
    return 0;
}
