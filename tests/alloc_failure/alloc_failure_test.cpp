// Every request through EboDrivFailAlloc with the module's n-th allocation
// failing, for n = 1, 2, ... until the request meets no failure, on a header
// file and on an MME channel set: the failure is reported (code 81, or the
// request's own failure answer), nothing is left with the host, no block of
// the module is lost, the driver's state is unchanged, and afterwards the
// driver answers as it did without failures.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

#include "boundary.h"
#include "failing_allocator.h"
#include "failure_loop.h"
#include "measurement_set.h"

namespace ebotest {
namespace {

// The allocation control exported by the test module.
struct AllocationControl {
    decltype(&::EboDrivFailAllocationAt) failAt = nullptr;
    decltype(&::EboDrivInjectedAllocationFailures) injected = nullptr;
    decltype(&::EboDrivLiveAllocations) live = nullptr;
};

const AllocationControl &Control() {
    static const AllocationControl control = [] {
        const ebohost::LoadedModule &module = Session().driver_module();
        AllocationControl c;
        c.failAt = reinterpret_cast<decltype(c.failAt)>(module.Symbol("EboDrivFailAllocationAt"));
        c.injected = reinterpret_cast<decltype(c.injected)>(
            module.Symbol("EboDrivInjectedAllocationFailures"));
        c.live = reinterpret_cast<decltype(c.live)>(module.Symbol("EboDrivLiveAllocations"));
        if (c.failAt == nullptr || c.injected == nullptr || c.live == nullptr) {
            std::fprintf(stderr, "%s does not export the allocation control\n",
                         module.Path().c_str());
            std::exit(2);
        }
        return c;
    }();
    return control;
}

const FailureInjector kAllocation{"allocation", [](int64_t n) { Control().failAt(n); },
                                  [] { return Control().injected(); }, true};

class AllocationFailureTest : public BoundaryTest {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<testing_support::ScratchDir>();
        header_ = HeaderMeasurement::Write(*dir_);
        mme_ = MmeMeasurement::Write(*dir_);
        // What the module makes once per process (the model file's name,
        // the run-time's own buffers) is made here, before any count.
        Status st;
        ASSERT_EQ(Session().Bind(st.ptr()), EBODRIV_OK);
        for (const std::string *path : {&header_, &mme_}) {
            Driver d;
            ASSERT_EQ(d.Open(*path), EBODRIV_OK);
            ASSERT_EQ(LoadApplicationModel(d), EBODRIV_OK);
            ProbeState(d);
        }
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void TearDown() override {
        Control().failAt(0);
        BoundaryTest::TearDown();
    }

    static const std::string &PathOf(FileKind kind) {
        return kind == FileKind::Header ? header_ : mme_;
    }

    static std::unique_ptr<testing_support::ScratchDir> dir_;
    static std::string header_, mme_;
};

std::unique_ptr<testing_support::ScratchDir> AllocationFailureTest::dir_;
std::string AllocationFailureTest::header_, AllocationFailureTest::mme_;

class EveryRequest : public AllocationFailureTest,
                     public ::testing::WithParamInterface<FileRequest> {};

TEST_P(EveryRequest, EveryFailingAllocationIsReportedAndLosesNothing) {
    const auto &[file, request] = GetParam();
    const int64_t live = Control().live();
    EXPECT_GE(RunFailureLoop(PathOf(file), request, kAllocation), 0) << "no such instance";
    EXPECT_EQ(Control().live(), live) << "blocks of the module lost";
}

INSTANTIATE_TEST_SUITE_P(AllRequests, EveryRequest, ::testing::ValuesIn(EveryRequestOnBothFiles()),
                         FileRequestName{});

// The requests that read a file allocate many times; the loop reaches them all.
TEST_F(AllocationFailureTest, TheLoopMeetsEveryAllocationOfARequest) {
    const Request initialize{.kind = RequestKind::Initialize};
    EXPECT_GT(RunFailureLoop(header_, initialize, kAllocation), 20);
    EXPECT_GT(RunFailureLoop(mme_, initialize, kAllocation), 5);
}

// The driver's state without its instance keys, which differ between
// driver objects.
std::string StateWithoutKeys(EboDriver d) {
    std::string state = ProbeState(d), plain;
    for (size_t i = 0; i < state.size(); ++i) {
        plain += state[i];
        if (state[i] == '#')
            while (i + 1 < state.size() && std::isdigit(static_cast<unsigned char>(state[i + 1])))
                ++i;
    }
    return plain;
}

// A driver's first Initialize, which also registers its parameter methods:
// with the n-th allocation failing, code 81 with the driver as it was (no
// file, no methods), or 62 as after any failed load; the next Initialize
// gives the driver every channel, comment and parameter method.
TEST_F(AllocationFailureTest, AFirstInitializeThatFailsLeavesADriverThatOpensLater) {
    for (const std::string *path : {&header_, &mme_}) {
        std::string unopened, reference;
        {
            Driver d;
            HostString text(*path);
            Status st(EBODRIV_OK);
            Api().IndSetParameter(d, text.ptr(), st.ptr());
            unopened = StateWithoutKeys(d);
            ASSERT_EQ(d.Open(*path), EBODRIV_OK);
            reference = StateWithoutKeys(d);
        }
        const int64_t live = Control().live();
        for (int64_t n = 1;; ++n) {
            SCOPED_TRACE(::testing::Message() << *path << ", allocation " << n << " failing");
            {
                Driver d;
                HostString text(*path);
                Status st(EBODRIV_OK);
                Api().IndSetParameter(d, text.ptr(), st.ptr());
                const int64_t before = Control().injected();
                Control().failAt(n);
                Api().IndInitialize(d, st.ptr());
                Control().failAt(0);
                if (Control().injected() == before) {
                    EXPECT_EQ(st.code(), EBODRIV_OK);
                    break;
                }
                EXPECT_TRUE(st.code() == 81 || st.code() == 62) << "code " << st.code();
                if (st.code() == 81) {
                    EXPECT_EQ(StateWithoutKeys(d), unopened);
                }
                Api().IndInitialize(d, st.ptr());
                EXPECT_EQ(st.code(), EBODRIV_OK);
                EXPECT_EQ(StateWithoutKeys(d), reference);
            }
            EXPECT_EQ(Control().live(), live) << "blocks of the module lost";
            if (HasFailure()) return;
        }
    }
}

// Making a driver object and giving it its path: with the n-th allocation
// failing, code 81 and no object, or the path unchanged.
TEST_F(AllocationFailureTest, CreatingADriverAndSettingItsPathReportLackOfMemory) {
    const int64_t live = Control().live();
    for (int64_t n = 1;; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n << " failing");
        const int64_t before = Control().injected();
        EboDriver made = reinterpret_cast<EboDriver>(0x1);
        Status st;
        Control().failAt(n);
        Api().IndCreateDriverObject(&made, st.ptr());
        Control().failAt(0);
        if (Control().injected() == before) {
            EXPECT_EQ(st.code(), EBODRIV_OK);
            ASSERT_NE(made, nullptr);
            Api().IndDeleteDriverObject(made, 0);
            break;
        }
        EXPECT_EQ(st.code(), 81);
        EXPECT_EQ(made, nullptr);
    }

    {
        Driver d;
        ASSERT_EQ(d.Open(header_), EBODRIV_OK);
        for (int64_t n = 1;; ++n) {
            SCOPED_TRACE(::testing::Message() << "allocation " << n << " failing");
            const int64_t before = Control().injected();
            HostString text(mme_);
            Status st(EBODRIV_OK);
            Control().failAt(n);
            Api().IndSetParameter(d, text.ptr(), st.ptr());
            Control().failAt(0);
            if (Control().injected() == before) break;
            EXPECT_EQ(st.code(), 81);
            // The earlier path stays: the driver still opens the header file.
            Status init;
            Api().IndInitialize(d, init.ptr());
            EXPECT_EQ(init.code(), EBODRIV_OK);
            EXPECT_EQ(CountInstances(d, "DataSetComment", st.ptr()), 4);
        }
    }
    EXPECT_EQ(Control().live(), live) << "blocks of the module lost";
}

}  // namespace
}  // namespace ebotest
