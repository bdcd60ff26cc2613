// NumericLocaleGuard: "C" numbers inside the guard, the previous locale back
// on every way out.
#include "comma_locale.h"
#include "platform/numeric_locale.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using platform::NumericLocaleGuard;
using unittest::CommaLocale;

TEST(NumericLocaleGuard, GivesDecimalPointForItsScopeAndRestores) {
    CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    {
        NumericLocaleGuard guard;
        EXPECT_TRUE(guard.Active());
        EXPECT_EQ(CommaLocale::Format(1.5), "1.5");
    }
    EXPECT_EQ(CommaLocale::Format(1.5), "1,5");
}

TEST(NumericLocaleGuard, RestartAndRepeatedEndRestoreOnce) {
    CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    NumericLocaleGuard guard;
    guard.Start();  // ends the first hold, then holds again
    EXPECT_TRUE(guard.Active());
    EXPECT_EQ(CommaLocale::Format(1.5), "1.5");
    guard.End();
    EXPECT_FALSE(guard.Active());
    EXPECT_EQ(CommaLocale::Format(1.5), "1,5");
    guard.End();  // inactive: nothing
    EXPECT_EQ(CommaLocale::Format(1.5), "1,5");
}

TEST(NumericLocaleGuard, NestedGuardsRestoreInTurn) {
    CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    NumericLocaleGuard outer;
    {
        NumericLocaleGuard inner;
        EXPECT_EQ(CommaLocale::Format(1.5), "1.5");
    }
    EXPECT_EQ(CommaLocale::Format(1.5), "1.5");  // the outer guard still holds
    outer.End();
    EXPECT_EQ(CommaLocale::Format(1.5), "1,5");
}

// Two threads whose holds overlap without nesting (the first ends while the
// second still holds), as two driver objects reading files at once: when both
// are done the locale is the one from before either began, also where the
// run-time's locale is one for the whole process.
TEST(NumericLocaleGuard, OverlappingHoldsOfTwoThreadsRestoreTheLocaleBeforeThem) {
    CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    auto at = [&](int wanted) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step == wanted; });
    };
    auto next = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++step;
        changed.notify_all();
    };
    std::string firstSaw, secondSaw;
    std::thread first([&] {
        NumericLocaleGuard guard;  // step 0: the first hold begins
        next();
        at(2);
        firstSaw = CommaLocale::Format(1.5);
        guard.End();  // step 2: the first hold ends, the second still holds
        next();
    });
    std::thread second([&] {
        at(1);
        NumericLocaleGuard guard;  // step 1: the second hold begins
        next();
        at(3);
        secondSaw = CommaLocale::Format(1.5);
        guard.End();  // step 3: the second hold ends
    });
    first.join();
    second.join();
    EXPECT_EQ(firstSaw, "1.5");
    EXPECT_EQ(secondSaw, "1.5");
    EXPECT_EQ(CommaLocale::Format(1.5), "1,5");
}

#ifndef _WIN32
// The i686 Windows run-time has no per-thread locale; there the guard is
// process-wide.
TEST(NumericLocaleGuard, LeavesOtherThreadsAlone) {
    CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    NumericLocaleGuard guard;
    std::string seen;
    std::thread other([&] { seen = CommaLocale::Format(1.5); });
    other.join();
    EXPECT_EQ(seen, "1,5");
    EXPECT_EQ(CommaLocale::Format(1.5), "1.5");
}
#endif

}  // namespace
