// ToMeasFileDriver's life: construction, the file path, Initialize and its
// failure table, Refresh.
#include "comma_locale.h"
#include "driver/meas_file_driver.h"

#include <gtest/gtest.h>

namespace {

using driver::ToMeasFileDriver;

std::string Fixture(const char *name) { return std::string(EBODRIV_FIXTURES_DIR) + "/" + name; }

// Sets path (through ParameterSet) and runs Initialize; answers its code.
int32_t Open(ToMeasFileDriver &d, const std::string &path) {
    // ParameterSet gets a local copy, so the caller's path stays as it was whatever happens to the
    // argument.
    std::string text = path;
    // Both calls share st. ParameterSet leaves it alone on success and Initialize then writes its
    // own code, so a leftover -1 would show that neither wrote anything.
    DriverStatus st{-1, nullptr};
    d.ParameterSet(text, &st);
    d.Initialize(&st);
    return st.code;
}

TEST(MeasFileDriver, ConstructionSetsCodeZeroAndStartsEmpty) {
    DriverStatus st{7, nullptr};
    ToMeasFileDriver d(0, &st);
    EXPECT_EQ(st.code, 0);
    EXPECT_EQ(d.FilePath(), "");
    EXPECT_EQ(d.FileTitle(), "");
    EXPECT_EQ(d.Reader(), nullptr);
}

TEST(MeasFileDriver, ParameterSetKeepsPathOnEmptyTextAndStatusOtherwise) {
    // The constructor gets no status here, so the 7 reaches ParameterSet unchanged and shows
    // whether that call writes.
    DriverStatus st{7, nullptr};
    ToMeasFileDriver d(0, nullptr);
    std::string path = "a.dat";
    d.ParameterSet(path, &st);
    EXPECT_EQ(st.code, 7);  // not written on success
    EXPECT_EQ(d.FilePath(), "a.dat");
    std::string empty;
    d.ParameterSet(empty, &st);
    EXPECT_EQ(st.code, 65);
    EXPECT_EQ(d.FilePath(), "a.dat");
}

TEST(MeasFileDriver, InitializeFailureTable) {
    // One driver runs through all the steps, and their order matters: each failure is checked
    // against the reader and title left by the steps before it.
    ToMeasFileDriver d(0, nullptr);
    // Empty path: 62, nothing else changes.
    DriverStatus st{-1, nullptr};
    d.Initialize(&st);
    EXPECT_EQ(st.code, 62);
    EXPECT_EQ(d.Reader(), nullptr);

    ASSERT_EQ(Open(d, Fixture("empty_header.dat")), 0);
    EXPECT_NE(d.Reader(), nullptr);
    EXPECT_EQ(d.FileTitle(), "empty_header");

    // Header cannot be read: the new reader is kept, the title stays.
    EboFile::TOMeasMatrix *first = d.Reader();
    EXPECT_EQ(Open(d, Fixture("not_a_header.dat")), 62);
    EXPECT_NE(d.Reader(), nullptr);
    // This compares addresses only. It tells the two readers apart as long as the new one is
    // allocated before the old one is freed, since an allocator may hand out the same address
    // again.
    EXPECT_NE(d.Reader(), first);
    EXPECT_EQ(d.FileTitle(), "empty_header");

    EXPECT_EQ(Open(d, Fixture("missing.dat")), 62);
    EXPECT_EQ(d.FileTitle(), "empty_header");

    // No reader for the extension: none kept, the title stays.
    EXPECT_EQ(Open(d, Fixture("empty_header.txt")), 62);
    EXPECT_EQ(d.Reader(), nullptr);
    EXPECT_EQ(d.FileTitle(), "empty_header");
    EXPECT_FALSE(d.Refresh());
}

TEST(MeasFileDriver, ReaderIsChosenByExtensionInAnyLetterCase) {
    struct {
        const char *path;
        bool reader;
    } cases[] = {{"missing.dat", true}, {"MISSING.DAT", true}, {"missing.Dat", true},
                 {"missing.txt", false}, {"missing", false}, {"dir.dat/missing", false}};
    // The code is 62 in every case, so only the reader tells a known extension from an unknown
    // one. A new driver for each path keeps an earlier reader from being counted.
    for (const auto &c : cases) {
        ToMeasFileDriver d(0, nullptr);
        EXPECT_EQ(Open(d, c.path), 62) << c.path;  // none of them exists
        EXPECT_EQ(d.Reader() != nullptr, c.reader) << c.path;
    }
}

TEST(MeasFileDriver, RefreshRereadsTheHeader) {
    ToMeasFileDriver d(0, nullptr);
    EXPECT_FALSE(d.Refresh());  // no reader yet
    ASSERT_EQ(Open(d, Fixture("empty_header.dat")), 0);
    EXPECT_TRUE(d.Refresh());
}

// With a decimal comma in force, 1.5 formats as "1,5"; a point would mean that Initialize left
// another numeric locale behind. The three calls cover success, an unreadable header and an
// extension without a reader.
TEST(MeasFileDriver, InitializeRestoresTheNumericLocaleOnEveryPath) {
    unittest::CommaLocale comma;
    SKIP_WITHOUT_COMMA_LOCALE(comma);
    ToMeasFileDriver d(0, nullptr);
    EXPECT_EQ(Open(d, Fixture("empty_header.dat")), 0);
    EXPECT_EQ(unittest::CommaLocale::Format(1.5), "1,5");
    EXPECT_EQ(Open(d, Fixture("not_a_header.dat")), 62);
    EXPECT_EQ(unittest::CommaLocale::Format(1.5), "1,5");
    EXPECT_EQ(Open(d, Fixture("none.txt")), 62);
    EXPECT_EQ(unittest::CommaLocale::Format(1.5), "1,5");
}

}  // namespace
