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
#include "built_modules.h"
#include "host_objects.h"
#include "host_session.h"

namespace {

constexpr int32_t kValues = 10000000;
constexpr int32_t kPortion = 65536;

struct Real32Measurement {
    bench::ScratchDir dir;
    std::string header = bench::WriteReal32Measurement(dir, "portions", kValues);
};

// The module bound to the reference host, one driver object on the
// measurement, and the id of its channel's value sequence.
struct OpenedSequence {
    Real32Measurement measurement;
    ebohost::HostSession session;
    EboDriver driver = nullptr;
    ToInstExIdDa *sequence = nullptr;

    OpenedSequence() {
        std::string error;
        if (!ebotest::LoadBuiltModules(session, error)) Die(error);
        ebohost::StatusRecord st(session.host());
        if (session.Bind(st.ptr()) != EBODRIV_OK) Die("IndDriverInit failed");
        const ebohost::DriverApi &api = session.api();
        st.Reset();
        api.IndCreateDriverObject(&driver, st.ptr());
        ebohost::HostString path(session.host(), measurement.header);
        st.set_code(EBODRIV_OK);
        api.IndSetParameter(driver, path.ptr(), st.ptr());
        api.IndInitialize(driver, st.ptr());
        if (st.code() != EBODRIV_OK) Die("IndInitialize failed");
        ebohost::HostString entity(session.host(), "double_sequence"), second(session.host(), "");
        uintptr_t ids[1] = {0};
        int32_t skipped = 0, n = 0;
        api.IndGetInstance(driver, entity.ptr(), second.ptr(), 0, 1, &skipped, ids, &n, st.ptr());
        if (n != 1) Die("no value sequence");
        sequence = reinterpret_cast<ToInstExIdDa *>(ids[0]);
    }
    ~OpenedSequence() {
        session.host().DeleteToInstExIdDa(sequence);
        session.api().IndDeleteDriverObject(driver, 0);
    }

    // IndGetValues for values start ... start + requested - 1 into record.
    void Read(ToValueDa &record, int32_t start, int32_t requested) {
        record.start = start;
        record.requested = requested;
        ebohost::StatusRecord st(session.host());
        session.api().IndGetValues(driver, sequence, &record, st.ptr());
        if (st.code() != EBODRIV_OK || record.count != requested) Die("IndGetValues failed");
    }
    void Release(ToValueDa &record) {
        if (record.data != nullptr) session.host().DaDelete(record.type, record.data);
        record.data = nullptr;
        record.count = 0;
    }

    [[noreturn]] static void Die(const std::string &why) {
        std::fprintf(stderr, "bench: %s\n", why.c_str());
        std::exit(2);
    }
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
