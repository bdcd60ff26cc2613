// The reference host's services when the host's own bookkeeping cannot
// allocate: every service that records what it made is called with the n-th
// allocation failing, for n = 1, 2, ... until the call meets no failure. The
// call returns (no exception reaches the driver), and what it left is either
// made and tracked or not made at all: no tracked object without its memory,
// no untracked one handed out, and the host's live counts say exactly that.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "case_names.h"
#include "ebohost_control.h"
#include "ebohost_services.h"
#include "failing_allocator.h"

namespace {

namespace services = ebohost::services;

struct Live {
    int32_t strings = EboHostLiveStrings();
    int32_t ids = EboHostLiveIds();
    int32_t blocks = EboHostLiveBlocks();
    int32_t misuses = EboHostMisuses();
};

// The call under test between arming and disarming the failure, so that
// nothing but the service meets it.
template <typename Call>
void WithFailureAt(int64_t n, Call &&call) {
    EboDrivFailAllocationAt(n);
    EXPECT_NO_THROW(call());
    EboDrivFailAllocationAt(0);
}

// What a host string variable may hold after a text service: null, or a
// live host string with the text.
void ExpectNullOrHostText(const char *held, const char *text) {
    if (held == nullptr) return;
    EXPECT_EQ(EboHostOwnsString(held), 1);
    EXPECT_STREQ(held, text);
}

// A text service on a host string variable holding initial (a host string,
// or null): afterwards it holds null or a host string with expected, and the
// host counts one string for it exactly when it holds one.
template <typename Call>
void ReplacingCall(int64_t n, const char *initial, Call &&call, const char *expected) {
    char *target = initial != nullptr ? EboHostNewString(initial) : nullptr;
    const Live before;
    WithFailureAt(n, [&] { call(&target); });
    ExpectNullOrHostText(target, expected);
    const int32_t held = (target != nullptr ? 1 : 0) - (initial != nullptr ? 1 : 0);
    EXPECT_EQ(EboHostLiveStrings(), before.strings + held);
    EboHostFreeString(target);
}

struct ServiceCase {
    const char *what;
    // Prepares, calls the service with the n-th allocation failing, checks
    // the result against the counts taken before the call, releases it.
    std::function<void(int64_t n)> run;
};

const ServiceCase kCases[] = {
    {"DaSetString into an empty variable",
     [](int64_t n) {
         const char *text = "measured";
         ReplacingCall(n, nullptr, [&](char **target) { services::SetString(target, &text); },
                       "measured");
     }},
    {"DaSetString over a host string",
     [](int64_t n) {
         const char *text = "new";
         ReplacingCall(n, "old", [&](char **target) { services::SetString(target, &text); },
                       "new");
     }},
    {"DaAppendString",
     [](int64_t n) {
         const char *text = "tail";
         ReplacingCall(n, "head ", [&](char **target) { services::AppendString(target, &text); },
                       "head tail");
     }},
    {"DaClearString",
     [](int64_t n) {
         ReplacingCall(n, "full", [](char **target) { services::ClearString(target); }, "");
     }},
    {"DaSetStringArray",
     [](int64_t n) {
         void *block = services::NewBlock(EBODRIV_DT_STRING, 3);
         ASSERT_NE(block, nullptr);
         const char *texts[] = {"a", "bb", "ccc"};
         const Live before;
         WithFailureAt(n, [&] { services::SetStringArray(block, texts, 3); });
         char **slots = static_cast<char **>(block);
         int32_t made = 0;
         for (int i = 0; i < 3; ++i) {
             ExpectNullOrHostText(slots[i], texts[i]);
             made += slots[i] != nullptr ? 1 : 0;
         }
         EXPECT_EQ(EboHostLiveStrings(), before.strings + made);
         services::DeleteBlock(EBODRIV_DT_STRING, block);
     }},
    {"DaNew",
     [](int64_t n) {
         void *block = nullptr;
         const Live before;
         WithFailureAt(n, [&] { block = services::NewBlock(EBODRIV_DT_DOUBLE, 4); });
         EXPECT_EQ(EboHostLiveBlocks(), before.blocks + (block != nullptr ? 1 : 0));
         if (block != nullptr) {
             EXPECT_EQ(EboHostBlockType(block), EBODRIV_DT_DOUBLE);
             EXPECT_EQ(EboHostBlockCount(block), 4);
         }
         services::DeleteBlock(EBODRIV_DT_DOUBLE, block);
     }},
    {"CreateToInstExIdDa",
     [](int64_t n) {
         ToInstExIdDa *id = nullptr;
         const char *name = "Speed";
         const char *entity = "EBOChannel";
         const Live before;
         WithFailureAt(n, [&] { id = services::CreateId(&name, 7, &entity, nullptr); });
         EXPECT_EQ(EboHostLiveIds(), before.ids + (id != nullptr ? 1 : 0));
         if (id != nullptr) {
             EXPECT_STREQ(EboHostIdName(id), "Speed");
             EXPECT_STREQ(id->entity, "EBOChannel");
             EXPECT_EQ(id->key, 7u);
         }
         services::DeleteId(id);
     }},
    {"EboHostNewString",
     [](int64_t n) {
         char *text = nullptr;
         const Live before;
         WithFailureAt(n, [&] { text = EboHostNewString("made"); });
         ExpectNullOrHostText(text, "made");
         EXPECT_EQ(EboHostLiveStrings(), before.strings + (text != nullptr ? 1 : 0));
         EboHostFreeString(text);
     }},
};

class HostServicesTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(HostServicesTest, AFailingAllocationLeavesTheCallDefinedAndTheCountsTrue) {
    const Live start;
    int64_t n = 1;
    for (;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
        const int64_t injected = EboDrivInjectedAllocationFailures();
        GetParam().run(n);
        if (HasFatalFailure()) return;
        if (EboDrivInjectedAllocationFailures() == injected) break;
        ASSERT_LT(n, 100) << "the call never ran without a failure";
    }
    // The loop reached the host's bookkeeping at least once.
    EXPECT_GT(n, 1);
    const Live end;
    EXPECT_EQ(end.strings, start.strings);
    EXPECT_EQ(end.ids, start.ids);
    EXPECT_EQ(end.blocks, start.blocks);
    EXPECT_EQ(end.misuses, start.misuses);
}

INSTANTIATE_TEST_SUITE_P(Services, HostServicesTest, ::testing::ValuesIn(kCases),
                         ebotest::NameFromWhat{});

}  // namespace
