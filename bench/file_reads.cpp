// The platform's file reads (InputFile, ReadWholeFile), which may be served
// by an installed file provider instead of the file system, against the
// system calls they are made of, on the same files in the same run. Target:
// with no provider installed the layer adds no more than its checks of the
// arguments (ratio at most 1.10; the open and the reads are those of the
// system calls). Small files opened and read whole, as headers and MME lists
// are, and 4 KiB pieces of a larger file, as channel values are read.
//
// The machine may be shared: each round times a batch of the layer's reads
// and then a batch of the system calls, and the figure is the median of the
// rounds' ratios, so that load coming and going falls on both sides alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/file_io.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int64_t kPiece = 4096;
constexpr int64_t kLargeBytes = int64_t(1) << 20;
constexpr int kBatch = 64;

struct Files {
    bench::ScratchDir dir;
    std::string small = dir.Write("small.dat", std::string(3000, 'h'));
    std::string large = dir.Write("large.bin", std::string(size_t(kLargeBytes), 'v'));
};

Files &TheFiles() {
    static Files files;
    return files;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Runs layer and system in alternating batches; the median ratio of their
// times goes into the counter "layer/system".
template <class Layer, class System>
void Alternate(benchmark::State &state, Layer layer, System system) {
    std::vector<double> ratios;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) layer();
        const double a = Seconds(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) system();
        const double b = Seconds(start);
        if (b > 0) ratios.push_back(a / b);
    }
    if (ratios.empty()) return;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["layer/system"] = ratios[ratios.size() / 2];
}

#ifndef _WIN32
void BM_WholeSmallFile(benchmark::State &state) {
    const std::string &path = TheFiles().small;
    std::string bytes;
    Alternate(
        state,
        [&] {
            if (!platform::ReadWholeFile(path, bytes)) std::abort();
            benchmark::DoNotOptimize(bytes.data());
        },
        // The same work as the POSIX layer does it: open, fstat, clear the
        // non-blocking flag, fstat for the size, read, close.
        [&] {
            int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat st;
            if (fd < 0 || ::fstat(fd, &st) != 0) std::abort();
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            ::fstat(fd, &st);
            bytes.resize(size_t(st.st_size));
            if (::read(fd, bytes.data(), bytes.size()) != st.st_size) std::abort();
            ::close(fd);
            benchmark::DoNotOptimize(bytes.data());
        });
}
BENCHMARK(BM_WholeSmallFile)->Iterations(400);

void BM_PiecesOfALargeFile(benchmark::State &state) {
    platform::InputFile file;
    int fd = ::open(TheFiles().large.c_str(), O_RDONLY | O_CLOEXEC);
    if (!file.Open(TheFiles().large) || fd < 0) std::abort();
    char buffer[kPiece];
    int64_t at = 0, systemAt = 0;
    Alternate(
        state,
        [&] {
            if (!file.Seek(at) || file.Read(buffer, kPiece) != kPiece) std::abort();
            benchmark::DoNotOptimize(buffer);
            at = (at + 7 * kPiece) % kLargeBytes;
        },
        [&] {
            if (::lseek(fd, systemAt, SEEK_SET) != systemAt || ::read(fd, buffer, kPiece) != kPiece)
                std::abort();
            benchmark::DoNotOptimize(buffer);
            systemAt = (systemAt + 7 * kPiece) % kLargeBytes;
        });
    ::close(fd);
}
BENCHMARK(BM_PiecesOfALargeFile)->Iterations(2000);
#endif

// Reports each benchmark's median ratio with the target beside it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            auto ratio = run.counters.find("layer/system");
            if (ratio == run.counters.end()) continue;
            const double r = ratio->second.value;
            std::printf("%s: platform layer / system calls %.3f (target <= 1.10) %s\n",
                        run.benchmark_name().c_str(), r, r <= 1.10 ? "met" : "MISSED");
        }
    }
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
