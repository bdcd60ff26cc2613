// Every request with the host's DaNew, and separately its CreateToInstExIdDa,
// failing at call n for n = 1, 2, ... until the request meets no failure, on
// a header file and on an MME channel set: a defined status every time, no
// string, id or block left with the host, the driver's state unchanged, and
// afterwards the same answer as without failures.
#include <memory>
#include <tuple>
#include <vector>

#include "boundary.h"
#include "failure_loop.h"
#include "measurement_set.h"

namespace ebotest {
namespace {

// The measurements are written once for the whole suite; no test changes them.
class HostFailureTest : public BoundaryTest, public ::testing::WithParamInterface<FileRequest> {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<testing_support::ScratchDir>();
        header_ = HeaderMeasurement::Write(*dir_);
        mme_ = MmeMeasurement::Write(*dir_);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static const std::string &PathOf(FileKind kind) {
        return kind == FileKind::Header ? header_ : mme_;
    }

    static std::unique_ptr<testing_support::ScratchDir> dir_;
    static std::string header_, mme_;
};

std::unique_ptr<testing_support::ScratchDir> HostFailureTest::dir_;
std::string HostFailureTest::header_, HostFailureTest::mme_;

int64_t Injected() {
    return Host().EboHostInjectedFailures();
}

const FailureInjector kDaNew{
    "DaNew", [](int64_t n) { Host().EboHostFailDaNewAt(static_cast<int32_t>(n)); }, Injected};
const FailureInjector kCreateId{
    "CreateToInstExIdDa", [](int64_t n) { Host().EboHostFailCreateIdAt(static_cast<int32_t>(n)); },
    Injected};

TEST_P(HostFailureTest, EveryFailingCallEndsDefinedAndLeavesNothingBehind) {
    const auto &[file, request] = GetParam();
    EXPECT_GE(RunFailureLoop(PathOf(file), request, kDaNew), 0) << "no such instance";
    EXPECT_GE(RunFailureLoop(PathOf(file), request, kCreateId), 0) << "no such instance";
}

// The loop itself: requests that use the services meet their failures.
TEST_F(HostFailureTest, TheLoopMeetsFailuresWhereServicesAreUsed) {
    const Request name{.kind = RequestKind::GetValues, .entity = "EBOMatrix", .attribute = "name"};
    const Request channels{
        .kind = RequestKind::GetInstances, .entity = "EBOChannel", .start = 0, .requested = 0};
    EXPECT_EQ(RunFailureLoop(header_, name, kDaNew), 1);
    EXPECT_EQ(RunFailureLoop(header_, name, kCreateId), 0);
    EXPECT_EQ(RunFailureLoop(header_, channels, kCreateId), 4);
}

INSTANTIATE_TEST_SUITE_P(AllRequests, HostFailureTest,
                         ::testing::ValuesIn(EveryRequestOnBothFiles()), FileRequestName{});

}  // namespace
}  // namespace ebotest
