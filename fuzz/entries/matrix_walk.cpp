#include "matrix_walk.h"

#include <algorithm>
#include <limits>
#include <string>

#include "check.h"
#include "files/meas_matrix.h"

namespace fuzz {

namespace {

// Keeps the compiler from dropping reads whose only purpose is that the
// sanitizers see them.
volatile double doubleSink;
volatile size_t sizeSink;

void Consume(double v) {
    doubleSink = v;
}
void Consume(const std::string &text) {
    sizeSink = text.size();
}

// Of a longer channel list, the first and the last half this many channels
// are walked and the rest only counted: channels in the middle of a list are
// read as its first ones are, and the last ones are those the readers make
// (the time channels of an MME list follow the listed ones). A long list
// would otherwise take the time of its input a hundredfold for no code the
// short one does not reach; the hostile-header tests cover huge lists.
constexpr int kMaxWalkedChannels = 64;

// The walked channels of a list of count: all of a short one, else the
// first and the last kMaxWalkedChannels / 2. Held in place, as the walk
// itself allocates nothing.
struct WalkedChannels {
    int channels[kMaxWalkedChannels];
    int count = 0;

    explicit WalkedChannels(int listed) {
        const int half = kMaxWalkedChannels / 2;
        for (int ch = 0; ch < listed; ++ch) {
            if (listed > kMaxWalkedChannels && ch == half) ch = listed - half;
            channels[count++] = ch;
        }
    }
    const int *begin() const { return channels; }
    const int *end() const { return channels + count; }
};

void WalkGlobals(EboFile::TOMeasMatrix &m) {
    Consume(m.GetFileName());
    Consume(m.GetOriginKeyword());
    Consume(m.GetRevisionNumber());
    Consume(m.GetTimeFormat());
    Consume(m.GetNoValue());
    Consume(m.GetByteOrder());
    Consume(m.GetFontName());
    Consume(m.GetFontSize());
    Consume(m.GetPropFontName());
    Consume(m.GetPropFontSize());
    Consume(m.GetMaxValueCount());
    for (int number = 0; number <= 5; ++number) {
        int n = number;
        Consume(m.GetAddText(n));
    }
    std::string text;
    for (int number = -1; number <= 21; ++number) {
        text = "x";
        if (!m.GetGlobalText(number, text)) Check(text.empty(), "GetGlobalText failed with a text");
    }
    int comments = m.GetDataSetCommentCount();
    Check(comments >= 0, "negative comment count");
    for (int i = -1; i <= comments && i <= 4096; ++i) {
        text = "x";
        bool got = m.GetDataSetComment(i, text);
        if (!got) Check(text.empty(), "GetDataSetComment failed with a text");
        if (i < 0 || i >= comments) Check(!got, "GetDataSetComment outside the comments");
        text = "x";
        if (!m.GetDataSetCommentName(i, text))
            Check(text.empty(), "GetDataSetCommentName failed with a text");
    }
}

void WalkProperties(EboFile::TOMeasMatrix &m, int ch) {
    Consume(m.GetChannelName(ch));
    Consume(m.GetChannelComment(ch));
    Consume(m.GetUnitName(ch));
    Consume(m.GetChannelType(ch));
    Consume(m.IsChannelImplicit(ch));
    Consume(m.GetChannelDataType(ch));
    Consume(m.GetChannelNoValue(ch));
    Consume(m.GetChannelDisplayType(ch));
    Consume(m.CheckChannelDatFile(ch));
    Consume(m.GetChannelDatFile(ch));
    for (int number = -1; number <= 6; ++number) Consume(m.GetRegVar(ch, number));
    for (int number = -1; number <= 5; ++number) Consume(m.GetFileChnAttrInt(ch, number));
    for (int number = -1; number <= 2; ++number) Consume(m.GetFileChnAttrTxt(ch, number));
    Consume(m.GetChannelReservedValue(ch));
    Consume(m.GetChannelReservedFlag(ch));
    Consume(m.GetFileChnMomoKey(ch));
    Consume(m.GetFileChnSeperatorSymbol(ch));
    Consume(m.GetFileChnBitmask(ch));
    Consume(m.GetFileChnStorageMode(ch));
    Consume(m.GetFileChnExponentSymbol(ch));
    Consume(m.GetFileChnDecimalSymbol(ch));
    Consume(m.GetFileChnKeywordForNoValues(ch));
    Consume(m.GetFileChnPointer1stValue(ch));
    Consume(m.GetFileChnOffsetForBlock(ch));
    Consume(m.GetFileChnLocalAsciiPointer(ch));
}

// A channel of more values than this is long: its values are loaded for the
// first long channel of a walk only. Loading a long channel runs the same
// code as a short one, only more often: 65,536 claimed values filled in as
// no-values made the values most of the time of an input, for nothing a
// fuzzer could find beyond the hostile-input tests of huge claims.
constexpr int kLongChannel = 1024;
// Nor is a channel loaded that claims more values than kMostLoaded, up to
// kArrayRefused: of those, the files of an input hold a few at most, and
// the readers make an array of them all and fill it up with no-values (a
// large allocation, filled page by page) that runs the same lines as an
// array of kMostLoaded. Beyond kArrayRefused they refuse the array of files
// that small without making it, which the walk does ask.
constexpr int kMostLoaded = 8192;
constexpr int kArrayRefused = 65536;
// The extents of a channel of more values than this are asked over short
// ranges at its ends and at one place inside, and over the whole channel
// once: every further value of a range runs the same few lines again, and
// the scans of nine ranges took a fifth of the time of all inputs.
constexpr int kWindowedExtents = 16;
constexpr int kWindow = 8;

// What a walk has spent on long channels.
struct ValueBudget {
    bool longLoaded = false;

    // Whether the values of a channel of count values are to be loaded.
    bool MayLoad(int count) {
        if (count <= kLongChannel) return true;
        if (count > kMostLoaded && count <= kArrayRefused) return false;
        if (longLoaded) return false;
        longLoaded = true;
        return true;
    }
};

void WalkValues(EboFile::TOMeasMatrix &m, int ch, uint32_t seed, int64_t limit,
                ValueBudget &budget) {
    const int count = m.GetValueCount(ch);
    Check(count >= 0, "negative value count");
    if (budget.MayLoad(count)) {
        for (int i : {-1, 0, 1, count / 2, count - 2, count - 1, count})
            Consume(m.GetValue(ch, i));

        const double *values = m.GetValues(ch);
        if (values != nullptr) Check(count <= limit, "a value array longer than the files can hold");
        if (values != nullptr && count > 0) {
            // The array holds count values: its ends are readable.
            Consume(values[0]);
            Consume(values[count - 1]);
            Consume(m.GetValue(ch, count - 1));
        }
    }

    double lo = 0, hi = 0;
    const int last = count - 1;
    const int beyond =
        last <= std::numeric_limits<int>::max() - 5 ? last + 5 : std::numeric_limits<int>::max();
    const int a = count > 0 ? static_cast<int>(seed % static_cast<uint32_t>(count)) : 0;
    int b = count > 0 ? static_cast<int>((seed >> 8) % static_cast<uint32_t>(count)) : 0;
    const bool isLong = count > kWindowedExtents;
    // In a long channel the second end lies a window behind the first.
    if (isLong) b = std::min(last, a + static_cast<int>((seed >> 8) % kWindow));
    const int ranges[][2] = {{-1, -1},
                             {0, last},
                             {a, b},
                             {b, a},
                             {-1, isLong ? kWindow : a},
                             {isLong ? last - kWindow : a, -1},
                             {last, beyond},
                             {-7, 1},
                             {5, 2}};
    for (const auto &r : ranges) {
        // Both whole-channel requests answer from the same place.
        if (isLong && r[0] == 0 && r[1] == last) continue;
        lo = 1.5;
        hi = -2.5;
        if (m.GetChannelExtend(ch, lo, hi, r[0], r[1])) {
            Consume(lo);
            Consume(hi);
        }
    }

    Consume(m.UnloadChannel(ch));
    // Loaded again after the unload for half of the channels (by the seed):
    // a load runs the same code however often it is made.
    if ((seed & 4) != 0 && budget.MayLoad(count)) Consume(m.GetValue(ch, std::max(0, last)));
}

}  // namespace

void WalkMatrix(EboFile::TOMeasMatrix &m, uint32_t seed, size_t fileBytes) {
    const int64_t limit = std::max<int64_t>(static_cast<int64_t>(fileBytes), 65536);
    WalkGlobals(m);
    const int channels = m.GetChannelCount();
    Check(channels >= 0, "negative channel count");
    // Listed channels and their generated time channels.
    Check(channels <= 2 * limit, "more channels than the files can hold");
    const WalkedChannels walked(channels);
    ValueBudget budget;
    for (int ch : {-1, channels, channels + 1}) {
        WalkProperties(m, ch);
        WalkValues(m, ch, seed, limit, budget);
    }
    for (int ch : walked) {
        WalkProperties(m, ch);
        WalkValues(m, ch, seed + static_cast<uint32_t>(ch), limit, budget);
    }
    Consume(m.UnloadAllChannels());
    if ((seed & 1) == 0) return;
    // Values loaded again after the unload, then the setters, which change a
    // loaded channel's record under its values.
    for (int ch : walked) {
        if (budget.MayLoad(m.GetValueCount(ch))) Consume(m.GetValue(ch, 0));
        Consume(m.SetChannelName(ch, "n"));
        Consume(m.SetChannelComment(ch, "c"));
        Consume(m.SetUnitName(ch, "u"));
        Consume(m.SetChannelType(ch, "IMPLICIT"));
        Consume(m.SetChannelDataType(ch, (seed >> ch % 8) & 1 ? "real64" : "WORD8"));
        Consume(m.SetValueCount(ch, 3));
        Consume(m.SetValue(ch, 0, 1.0));
        WalkValues(m, ch, seed ^ 0x5a5a5a5au, limit, budget);
    }
}

}  // namespace fuzz
