// Loading an MME channel file of one million samples, whole and in portions,
// against reading the same file's bytes in the same chunks and against a
// plain loop of line splitting and std::from_chars. Target: at least
// 600 MB/s of text. Samples per second are the items rate; the time over
// BM_ReadFileBytes's time is the cost of line splitting and number
// conversion on top of the file reading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/mme_lines.h"
#include "bench_support.h"
#include "files/line_source.h"
#include "files/meas_matrix.h"
#include "files/mme_reader.h"
#include "platform/file_io.h"

namespace {

constexpr int kSamples = 1000000;

// A key line with its line end.
std::string Key(const std::string &key, const std::string &value) {
    return mme_test::Key(key, value) + "\r\n";
}

// A channel list with one channel of kSamples values, written once: a damped
// oscillation in the number forms MME writers use, with CR LF line ends.
struct MmeSet {
    bench::ScratchDir dir;
    std::string list = dir.File("bench.chn"), channel = dir.File("bench.001");
    int64_t channelBytes = 0;

    MmeSet() {
        std::ofstream l(list, std::ios::binary | std::ios::trunc);
        l << Key("Number of channels", "1") << Key("Name of channel 001", "Bench channel");
        std::ofstream c(channel, std::ios::binary | std::ios::trunc);
        c << Key("Channel code", "11HEAD0000ACXA") << Key("Unit", "g")
          << Key("Sampling interval", "0.00001") << Key("Time of first sample", "-0.03")
          << Key("Number of samples", std::to_string(kSamples));
        char text[64];
        for (int i = 0; i < kSamples; ++i) {
            double t = i * 1e-5;
            double v = 150.0 * std::exp(-t * 8.0) * std::sin(t * 600.0);
            int n = (i % 3 == 0) ? std::snprintf(text, sizeof(text), "%.6E\r\n", v)
                                 : std::snprintf(text, sizeof(text), "%.4f\r\n", v);
            c.write(text, n);
        }
        c.close();
        channelBytes = static_cast<int64_t>(std::filesystem::file_size(channel));
    }
};

const MmeSet &Set() {
    static const MmeSet set;
    return set;
}

void BM_ReadFileBytes(benchmark::State &state) {
    const MmeSet &set = Set();
    std::vector<char> buffer(EboFile::LineSource::kDefaultChunk);
    for (auto _ : state) {
        platform::InputFile file;
        if (!file.Open(set.channel)) state.SkipWithError("cannot open");
        int64_t total = 0, got;
        while ((got = file.Read(buffer.data(), int64_t(buffer.size()))) > 0) total += got;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * set.channelBytes);
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

void BM_SplitLines(benchmark::State &state) {
    const MmeSet &set = Set();
    for (auto _ : state) {
        EboFile::LineSource source;
        source.Open(set.channel);
        std::string_view line;
        size_t lines = 0;
        while (source.NextLine(line)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * set.channelBytes);
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);

// The plain loop a program would write: split the lines, convert each
// sample line with std::from_chars into a vector of the channel's length.
void BM_SplitLinesFromChars(benchmark::State &state) {
    const MmeSet &set = Set();
    std::vector<double> values;
    for (auto _ : state) {
        values.clear();
        values.reserve(kSamples);
        EboFile::LineSource source;
        source.Open(set.channel);
        std::string_view line;
        while (source.NextLine(line)) {
            if (line.empty() || std::isalpha(static_cast<unsigned char>(line[0]))) continue;
            double v = 0.0;
            std::from_chars(line.data(), line.data() + line.size(), v);
            values.push_back(v);
        }
        benchmark::DoNotOptimize(values.data());
    }
    if (values.size() != size_t(kSamples)) state.SkipWithError("not every sample was read");
    state.SetBytesProcessed(state.iterations() * set.channelBytes);
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_SplitLinesFromChars)->Unit(benchmark::kMillisecond);

void BM_MmeLoadChannel(benchmark::State &state) {
    const MmeSet &set = Set();
    std::unique_ptr<EboFile::TOMeasMatrix> reader(EboFile::CreateMeasMatrix(set.list));
    if (!reader || !reader->LoadFile(true) || reader->GetValueCount(0) != kSamples) {
        state.SkipWithError("the channel list did not load");
        return;
    }
    for (auto _ : state) {
        const double *values = reader->GetValues(0);  // reads and converts the file
        benchmark::DoNotOptimize(values);
        reader->UnloadChannel(0);
    }
    state.SetBytesProcessed(state.iterations() * set.channelBytes);
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_MmeLoadChannel)->Unit(benchmark::kMillisecond);

// A host reading the channel in portions of 65,536 values, the channel
// released after every portion as the driver releases it: after the first
// portion each one reads only its own lines.
void BM_MmeReadInPortions(benchmark::State &state) {
    const MmeSet &set = Set();
    constexpr int kPortion = 65536;
    std::vector<double> out(kPortion);
    for (auto _ : state) {
        EboFile::TOMMEMatrix reader;
        reader.SetFileName(set.list);
        reader.LoadFile(true);
        for (int first = 0; first < kSamples; first += kPortion) {
            int n = std::min(kPortion, kSamples - first);
            if (!reader.ReadValues(0, first, n, out.data())) state.SkipWithError("read failed");
            reader.UnloadChannel(0);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * set.channelBytes);
    state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_MmeReadInPortions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    bench::TimesReporter reporter;
    if (!bench::RunBenchmarks(argc, argv, reporter)) return 1;
    // Real times, then CPU times (steadier on a loaded machine); in milliseconds.
    for (const bool cpu : {false, true}) {
        const auto &t = cpu ? reporter.cpuTimes : reporter.times;
        auto bytes = t.find("BM_ReadFileBytes");
        auto plain = t.find("BM_SplitLinesFromChars");
        for (const char *name : {"BM_MmeLoadChannel", "BM_MmeReadInPortions"}) {
            auto it = t.find(name);
            if (it == t.end()) continue;
            double mbPerSecond = double(Set().channelBytes) / 1e6 / (it->second / 1e3);
            std::printf("%s, %s: %.0f MB/s of text (target >= 600) %s", cpu ? "CPU time" : "real time",
                        name, mbPerSecond, mbPerSecond >= 600 ? "met" : "MISSED");
            if (bytes != t.end()) std::printf("; / reading the bytes: %.2f", it->second / bytes->second);
            if (plain != t.end())
                std::printf("; / lines and from_chars: %.2f", it->second / plain->second);
            std::printf("\n");
        }
    }
    return 0;
}
