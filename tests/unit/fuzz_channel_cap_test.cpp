// The channel-count cap of the MME fuzz entries: every line the MME reader
// takes for a channel count above the cap is lowered to it, in any spelling
// the reader accepts, and every other line reaches the reader as it was.
#include <gtest/gtest.h>

#include <string>

#include "entries/mme_files.h"

namespace {

struct CapCase {
    const char *name;
    std::string list;
    std::string capped;
};

std::string Count(const std::string &key, const std::string &value, const char *end = "\r\n") {
    std::string line = key;
    line.resize(28, ' ');
    return line + ":" + value + end;
}

TEST(FuzzChannelCap, LowersEveryCountAboveTheCapAndNothingElse) {
    const std::string cap = std::to_string(fuzz::kMaxFuzzChannels);
    const CapCase cases[] = {
        {"above the cap", Count("Number of channels", "65536"), Count("Number of channels", cap)},
        {"other case", Count("NUMBER OF CHANNELS", "100"), Count("NUMBER OF CHANNELS", cap)},
        {"indented, so no key line", Count("  number of channels", "100"),
         Count("  number of channels", "100")},
        {"line end kept", Count("Number of channels", "99999", "\n"),
         Count("Number of channels", cap, "\n")},
        {"last line without an end", Count("Number of channels", "1000", ""),
         Count("Number of channels", cap, "")},
        {"at the cap", Count("Number of channels", cap), Count("Number of channels", cap)},
        {"below the cap", Count("Number of channels", "3"), Count("Number of channels", "3")},
        {"another key", Count("Number of samples", "99999"), Count("Number of samples", "99999")},
        {"no number", Count("Number of channels", "many"), Count("Number of channels", "many")},
        {"each of several lines",
         Count("Number of channels", "500") + Count("Name of channel 001", "a") +
             Count("Number of channels", "70"),
         Count("Number of channels", cap) + Count("Name of channel 001", "a") +
             Count("Number of channels", cap)},
        {"the key as a value", Count("Comment", "number of channels 9999"),
         Count("Comment", "number of channels 9999")},
    };
    for (const CapCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string room;
        EXPECT_EQ(fuzz::CapChannelCounts(c.list, room), c.capped);
    }
}

}  // namespace
