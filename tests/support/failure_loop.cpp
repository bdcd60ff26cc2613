#include "failure_loop.h"

#include <sstream>

namespace ebotest {

namespace {

// A request that still meets failures after this many runs never completes.
constexpr int64_t kMaxRuns = 20000;

// What the host holds: every string, id and block the driver made and not
// released, and the calls it could not honour.
std::string HostHoldings() {
    std::ostringstream os;
    os << Host().EboHostLiveStrings() << " strings, " << Host().EboHostLiveIds() << " ids, "
       << Host().EboHostLiveBlocks() << " blocks, " << Host().EboHostMisuses() << " misuses";
    return os.str();
}

// A run that met a failure the driver must report: the answer without the
// failure, lack of memory, or the request's own failure answer.
bool IsReported(const Request &request, const Answer &answer, const Answer &reference) {
    if (answer == reference || answer.code == 81) return true;
    if (request.kind == RequestKind::GetValues) return answer.code == 71;
    if (request.kind == RequestKind::Refresh) return answer.code == 0;
    // A file that cannot be read into memory cannot be read.
    if (request.kind == RequestKind::Initialize) return answer.code == 62;
    return false;
}

// A failed Initialize leaves the driver with the reader of the failed load,
// without the file's channels; every other failing request leaves the
// driver as it was.
bool KeepsState(const Request &request, const Answer &answer) {
    return !(request.kind == RequestKind::Initialize && answer.code == 62);
}

}  // namespace

int64_t RunFailureLoop(const std::string &path, const Request &request,
                       const FailureInjector &injector) {
    Driver d;
    EXPECT_EQ(d.Open(path), EBODRIV_OK);
    EXPECT_EQ(LoadApplicationModel(d), EBODRIV_OK);
    RequestRunner runner(d, request);
    if (!runner.Ready()) return -1;

    const Answer reference = runner.Run();
    const std::string state = ProbeState(d);
    const std::string holdings = HostHoldings();

    int64_t met = 0;
    for (int64_t n = 1; n <= kMaxRuns; ++n) {
        SCOPED_TRACE(::testing::Message() << injector.what << " failing at call " << n);
        const int64_t before = injector.injected();
        injector.arm(n);
        const Answer answer = runner.Run();
        injector.arm(0);
        const bool failed = injector.injected() != before;

        EXPECT_TRUE(IsDefinedCode(answer.code) || answer.code == reference.code)
            << "undefined status: " << answer;
        if (failed && injector.mustReport) {
            EXPECT_TRUE(IsReported(request, answer, reference))
                << "failure not reported: " << answer << "\n  without failure: " << reference;
        }
        EXPECT_EQ(HostHoldings(), holdings) << "after the answer " << answer;
        if (!failed) {
            // The request ran to its end: it must have answered as before.
            EXPECT_EQ(answer, reference);
            return met;
        }
        ++met;
        if (KeepsState(request, answer)) {
            EXPECT_EQ(ProbeState(d), state) << "after the answer " << answer;
        }
        EXPECT_EQ(runner.Run(), reference) << "after the answer " << answer;
        // One broken run is enough to show a fault; the rest would repeat it.
        if (::testing::Test::HasFailure()) return met;
    }
    ADD_FAILURE() << request << " still meets failures after " << kMaxRuns << " runs";
    return met;
}

void PrintTo(FileKind kind, std::ostream *os) {
    *os << (kind == FileKind::Header ? "dat" : "chn");
}

std::vector<FileRequest> EveryRequestOnBothFiles() {
    std::vector<FileRequest> cases;
    for (const Request &r : AllRequests()) {
        cases.emplace_back(FileKind::Header, r);
        if (!NeedsComment(r)) cases.emplace_back(FileKind::Mme, r);
    }
    return cases;
}

std::string FileRequestName::operator()(const ::testing::TestParamInfo<FileRequest> &info) const {
    return std::string(std::get<0>(info.param) == FileKind::Header ? "dat_" : "chn_") +
           RequestName(std::get<1>(info.param));
}

}  // namespace ebotest
