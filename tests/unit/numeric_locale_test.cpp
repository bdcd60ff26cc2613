// NumericLocaleGuard: "C" numbers inside the guard, the previous locale back
// on every way out.
#include "comma_locale.h"
#include "platform/numeric_locale.h"

#include <gtest/gtest.h>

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
