// What the benchmark programs share: their scratch directory (the tests'
// ScratchDir), a header with one long REAL32 channel, the loading of the
// built modules, and a reporter that keeps each benchmark's time for the
// ratios the programs print at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/scratch_dir.h"

namespace bench {

using testing_support::ScratchDir;

// A header (name.dat) with one explicit REAL32 channel of count values in
// name.r32 beside it, both in dir: a sawtooth of 4,096 steps of 0.25. The
// no-value -999 matches none of the values. Answers the header's path.
inline std::string WriteReal32Measurement(const ScratchDir &dir, const std::string &name,
                                          int32_t count) {
    std::ofstream text(dir.File(name + ".dat"), std::ios::binary);
    text << "EBOEXTENDED{@:ENGLISH}\r\n#BEGINGLOBALHEADER\r\n1,WIN-Bench\r\n111,-999\r\n"
            "#ENDGLOBALHEADER\r\n#BEGINCHANNELHEADER\r\n200,"
         << name << "\r\n210,EXPLICIT\r\n211," << name << ".r32\r\n214,REAL32\r\n220," << count
         << "\r\n#ENDCHANNELHEADER\r\n";
    std::vector<float> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) values[size_t(i)] = float(i % 4096) * 0.25f;
    std::ofstream data(dir.File(name + ".r32"), std::ios::binary);
    data.write(reinterpret_cast<const char *>(values.data()),
               static_cast<std::streamsize>(values.size() * sizeof(float)));
    return dir.File(name + ".dat");
}

// The console reporter, keeping the real and the CPU time per iteration of
// every run by its benchmark's name. On a loaded machine the CPU times give
// the steadier ratios.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times, cpuTimes;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs the benchmarks the command line selects, reporting through reporter;
// false when the command line holds arguments no benchmark knows.
inline bool RunBenchmarks(int &argc, char **argv, TimesReporter &reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

}  // namespace bench
