// Reading a header written in the OEM code page (key 1 without "WIN": the
// text is converted to ANSI before it is read again) against the same header
// marked as Windows text, which is read as it is. Target: the conversion
// costs at most a fifth of the read (ratio at most 1.20). The same header in
// UTF-8 (with its byte-order mark, converted whole) against it too. Also UTF-16 text
// of garbage, every other unit one the code page lacks, converted against a
// copy of its bytes: the conversion is one pass whatever the text holds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_support.h"
#include "files/header_reader.h"
#include "platform/code_page.h"

namespace {

// A header of 400 channels with German letters in their texts; origin is the
// text of key 1.
std::string HeaderText(const std::string &origin) {
    std::string text = "#BEGINGLOBALHEADER\r\n1," + origin + "\r\n2,1.0\r\n";
    for (int i = 0; i < 40; ++i) text += "103,Pr\x81" "fstand \x84\x94\x81 Messung " + std::to_string(i) + "\r\n";
    text += "#ENDGLOBALHEADER\r\n";
    for (int ch = 0; ch < 400; ++ch) {
        const std::string n = std::to_string(ch);
        text += "#BEGINCHANNELHEADER\r\n200,Kanal " + n + " Dr\x81" "ck\r\n201,Gr\x94\xE1" "e " + n +
                "\r\n202,bar\r\n210,IMPLIZIT\r\n220,1000\r\n240,0\r\n241,0.01\r\n"
                "#ENDCHANNELHEADER\r\n";
    }
    return text;
}

// The text in UTF-8 after its byte-order mark, its OEM letters (ü, ä, ö, ß)
// as their UTF-8 sequences.
std::string InUtf8(const std::string &oem) {
    std::string text = "\xEF\xBB\xBF";
    for (char c : oem) {
        switch (static_cast<unsigned char>(c)) {
            case 0x81: text += "\xC3\xBC"; break;
            case 0x84: text += "\xC3\xA4"; break;
            case 0x94: text += "\xC3\xB6"; break;
            case 0xE1: text += "\xC3\x9F"; break;
            default: text += c;
        }
    }
    return text;
}

struct Headers {
    bench::ScratchDir dir;
    std::string oem = dir.Write("oem.dat", HeaderText("DOS-Bench"));
    std::string win = dir.Write("win.dat", HeaderText("WIN-Bench"));
    std::string utf8 = dir.Write("utf8.dat", InUtf8(HeaderText("WIN-Bench")));
};

Headers &TheHeaders() {
    static Headers headers;
    return headers;
}

void LoadHeader(benchmark::State &state, const std::string &path) {
    for (auto _ : state) {
        EboFile::TOEBOMatrix m;
        if (!m.SetFileName(path) || !m.LoadFile(true)) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(m.GetChannelCount());
    }
}

void BM_HeaderMarkedOem(benchmark::State &state) { LoadHeader(state, TheHeaders().oem); }
BENCHMARK(BM_HeaderMarkedOem)->Unit(benchmark::kMicrosecond);

void BM_HeaderMarkedWin(benchmark::State &state) { LoadHeader(state, TheHeaders().win); }
BENCHMARK(BM_HeaderMarkedWin)->Unit(benchmark::kMicrosecond);

void BM_HeaderInUtf8(benchmark::State &state) { LoadHeader(state, TheHeaders().utf8); }
BENCHMARK(BM_HeaderInUtf8)->Unit(benchmark::kMicrosecond);

constexpr size_t kGarbageBytes = size_t(4) << 20;

const std::string &Garbage() {
    static const std::string bytes = [] {
        std::string b(kGarbageBytes, '\0');
        for (size_t i = 0; i + 1 < b.size(); i += 4) {
            b[i] = 'a';            // a letter ...
            b[i + 2] = '\x2D';     // ... then U+4E2D, which 1252 lacks
            b[i + 3] = '\x4E';
        }
        return b;
    }();
    return bytes;
}

void BM_GarbageUtf16(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::Utf16LeToAnsi(Garbage()));
}
BENCHMARK(BM_GarbageUtf16)->Unit(benchmark::kMillisecond);

void BM_CopyOfTheBytes(benchmark::State &state) {
    for (auto _ : state) {
        std::string copy = Garbage();
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyOfTheBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ratio = [&](const char *a, const char *b) {
        auto x = reporter.times.find(a), y = reporter.times.find(b);
        return x == reporter.times.end() || y == reporter.times.end() ? -1.0
                                                                      : x->second / y->second;
    };
    const double oem = ratio("BM_HeaderMarkedOem", "BM_HeaderMarkedWin");
    if (oem >= 0)
        std::printf("OEM header / WIN header: %.2f (target <= 1.20) %s\n", oem,
                    oem <= 1.20 ? "met" : "MISSED");
    const double utf8 = ratio("BM_HeaderInUtf8", "BM_HeaderMarkedWin");
    if (utf8 >= 0) std::printf("UTF-8 header / WIN header: %.2f\n", utf8);
    const double garbage = ratio("BM_GarbageUtf16", "BM_CopyOfTheBytes");
    if (garbage >= 0) std::printf("4 MiB of garbage UTF-16 / copy of its bytes: %.1f\n", garbage);
    return 0;
}
