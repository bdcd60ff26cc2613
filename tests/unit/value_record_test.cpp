/*
 * Checks how plugin code fills the host's value records, names data types, converts dates and
 * takes over the host's no-value defaults. ValueRecordTest binds FakeHost into the plugin::Host()
 * table before a test and unbinds it afterwards, so block requests and releases made by the fill
 * functions land in the fake's logs, where the tests check their number and type. One record per
 * test passes from fill to fill, so a fill also has to deal with the block left by the one before.
 * The tests of the defaults call the driver's SetDefaults directly, without binding a host.
 */
#include "plugin/value_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "driver/meas_file_driver.h"
#include "plugin/host_services.h"

namespace {

// A host allocator bound straight into the service table: it records every
// block it makes and every DaDelete, and can be told to answer null.
struct FakeHost {
    struct Block {
        void *data;
        int32_t type;
        int32_t count;
    };
    std::vector<Block> made;
    // Type and address in the order of release. The type is the one the caller passed, so a block
    // returned under a wrong type shows up here.
    std::vector<std::pair<int32_t, void *>> deleted;
    bool failNew = false;
    int setStringArrayCalls = 0;

    // The service table holds plain function pointers with no room for an object, so the static
    // functions find the fake of the running test through this pointer. It has to be set before
    // they are called.
    static FakeHost *current;

    static void *New(int32_t type, int32_t count) {
        if (current->failNew) return nullptr;
        // calloc also zeroes the block, so string slots start as null and freeing a string block
        // whose texts were not set does no harm.
        void *data = std::calloc(static_cast<size_t>(count), 16);  // room for any element
        current->made.push_back({data, type, count});
        return data;
    }
    static void Delete(int32_t type, void *block) {
        current->deleted.emplace_back(type, block);
        // The newest block at this address is the live one.
        for (auto b = current->made.rbegin(); b != current->made.rend(); ++b) {
            if (b->data != block) continue;
            // The type from the log decides, not the one passed in, so the texts are freed even if
            // the caller named a wrong type.
            if (b->type == EBODRIV_DT_STRING)
                for (int32_t i = 0; i < b->count; ++i) std::free(static_cast<char **>(block)[i]);
            break;
        }
        std::free(block);
    }
    // Copies each text into its own allocation, so the record does not depend on the caller's
    // strings. A null text is not allowed, since strlen reads it.
    static void SetStringArray(void *block, const char **texts, int32_t n) {
        ++current->setStringArrayCalls;
        char **slots = static_cast<char **>(block);
        for (int32_t i = 0; i < n; ++i) {
            size_t size = std::strlen(texts[i]) + 1;
            slots[i] = static_cast<char *>(std::malloc(size));
            std::memcpy(slots[i], texts[i], size);
        }
    }
};
FakeHost *FakeHost::current = nullptr;

class ValueRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeHost::current = &host;
        plugin::Host().newBlock = &FakeHost::New;
        plugin::Host().deleteBlock = &FakeHost::Delete;
        plugin::Host().setStringArray = &FakeHost::SetStringArray;
    }
    void TearDown() override {
        // ClearValue must come first: it returns the block through the table and the current fake,
        // both of which are gone after the next two lines.
        plugin::ClearValue(&record);
        plugin::UnbindHostServices();
        FakeHost::current = nullptr;
    }

    // Reads one element of the record's block as T. Neither type nor index is checked, so T has to
    // fit record.type and i has to be below record.count.
    template <typename T>
    T At(int32_t i) const {
        return static_cast<const T *>(record.data)[i];
    }

    FakeHost host;
    ToValueDa record{};
};

TEST_F(ValueRecordTest, EachMemberAsksForItsTypeAndFreesThePreviousBlockWithItsType) {
    const uint8_t bytes[] = {1, 255};
    ASSERT_TRUE(plugin::FillValue(&record, bytes, 2));
    EXPECT_EQ(record.type, EBODRIV_DT_BYTE);
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(At<uint8_t>(1), 255);

    void *previous = record.data;
    const int16_t shorts[] = {-32767, 7, 8};
    ASSERT_TRUE(plugin::FillValue(&record, shorts, 3));
    // One release after two fills, because the first fill found the record empty.
    ASSERT_EQ(host.deleted.size(), 1u);
    EXPECT_EQ(host.deleted[0], std::make_pair(int32_t{EBODRIV_DT_BYTE}, previous));
    EXPECT_EQ(record.type, EBODRIV_DT_SHORT);
    EXPECT_EQ(At<int16_t>(0), -32767);
    EXPECT_EQ(At<int16_t>(2), 8);

    previous = record.data;
    ASSERT_TRUE(plugin::FillValue(&record, int32_t{-1234567890}));
    EXPECT_EQ(host.deleted.back(), std::make_pair(int32_t{EBODRIV_DT_SHORT}, previous));
    EXPECT_EQ(record.type, EBODRIV_DT_LONG);
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(At<int32_t>(0), -1234567890);

    ASSERT_TRUE(plugin::FillValue(&record, int64_t{-5000000000}));
    EXPECT_EQ(record.type, EBODRIV_DT_LONGLONG);
    EXPECT_EQ(At<int64_t>(0), -5000000000);

    const double doubles[] = {1.5, -2.25};
    ASSERT_TRUE(plugin::FillValue(&record, doubles, 2));
    EXPECT_EQ(record.type, EBODRIV_DT_DOUBLE);
    EXPECT_EQ(At<double>(1), -2.25);

    ASSERT_TRUE(plugin::FillValue(&record, DateValue{63244281600.0, 0.25}));
    EXPECT_EQ(record.type, EBODRIV_DT_DATE);
    EXPECT_EQ(At<DateValue>(0).seconds, 63244281600.0);
    EXPECT_EQ(At<DateValue>(0).fraction, 0.25);

    const std::string texts[] = {"alpha", "", "gamma"};
    ASSERT_TRUE(plugin::FillValue(&record, texts, 3));
    EXPECT_EQ(host.setStringArrayCalls, 1);
    EXPECT_EQ(record.type, EBODRIV_DT_STRING);
    EXPECT_STREQ(At<char *>(0), "alpha");
    EXPECT_STREQ(At<char *>(1), "");
    EXPECT_STREQ(At<char *>(2), "gamma");

    ToInstExIdDa first{}, second{};
    ToInstExIdDa *const refs[] = {&first, nullptr, &second};
    // Instances are stored as their addresses, and a null reference keeps its place as 0. first
    // and second stay blank, since the checks compare addresses and not content.
    ASSERT_TRUE(plugin::FillValue(&record, refs, 3));
    EXPECT_EQ(host.deleted.back().first, EBODRIV_DT_STRING);
    EXPECT_EQ(record.type, EBODRIV_DT_INSTANCE);
    EXPECT_EQ(At<uintptr_t>(0), reinterpret_cast<uintptr_t>(&first));
    EXPECT_EQ(At<uintptr_t>(1), 0u);
    EXPECT_EQ(At<uintptr_t>(2), reinterpret_cast<uintptr_t>(&second));

    // The block asked for matches type and count each time.
    ASSERT_EQ(host.made.size(), 8u);
    // The index follows the order of the fills above: 0 is the BYTE block, 1 the SHORT one with 3
    // elements, 7 the INSTANCE one.
    EXPECT_EQ(host.made[0].type, EBODRIV_DT_BYTE);
    EXPECT_EQ(host.made[1].count, 3);
    EXPECT_EQ(host.made[7].type, EBODRIV_DT_INSTANCE);
    EXPECT_EQ(host.made[7].count, 3);
}

TEST_F(ValueRecordTest, NoElementsGiveCountZeroWithTheTypeAndNoBlock) {
    ASSERT_TRUE(plugin::FillValue(&record, 3.0));
    const double source[] = {1.0};
    // A negative count is treated like 0: the fill succeeds, and the record keeps the element type
    // although it has no block.
    for (int32_t n : {0, -3}) {
        EXPECT_TRUE(plugin::FillValue(&record, source, n));
        EXPECT_EQ(record.count, 0) << n;
        EXPECT_EQ(record.type, EBODRIV_DT_DOUBLE);
        EXPECT_EQ(record.data, nullptr);
    }
    EXPECT_TRUE(plugin::FillValue(&record, static_cast<const std::string *>(nullptr), 0));
    EXPECT_EQ(record.type, EBODRIV_DT_STRING);
    EXPECT_EQ(host.made.size(), 1u);     // only the first fill asked for a block
    EXPECT_EQ(host.deleted.size(), 1u);  // ... which the next fill freed
    EXPECT_EQ(host.setStringArrayCalls, 0);
}

TEST_F(ValueRecordTest, MissingSourceOrBlockLeavesTheRecordCleared) {
    ASSERT_TRUE(plugin::FillValue(&record, int32_t{5}));
    EXPECT_FALSE(plugin::FillValue(&record, static_cast<const int32_t *>(nullptr), 2));
    EXPECT_EQ(record.type, EBODRIV_DT_UNKNOWN);
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.data, nullptr);
    // Still one block: the missing source is noticed before a new block is asked for.
    EXPECT_EQ(host.made.size(), 1u);

    ASSERT_TRUE(plugin::FillValue(&record, int32_t{5}));
    host.failNew = true;
    EXPECT_FALSE(plugin::FillValue(&record, std::string("text")));
    EXPECT_EQ(record.type, EBODRIV_DT_UNKNOWN);
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.data, nullptr);
    EXPECT_EQ(host.setStringArrayCalls, 0);
    // Both int32_t blocks went back, one on the null source and one on the refused request, so a
    // failed FillValue does not keep the earlier content.
    EXPECT_EQ(host.deleted.size(), 2u);
}

TEST_F(ValueRecordTest, LockedRecordIsLeftAloneAndReadsAsEmpty) {
    // This array is on the stack, so releasing it would pass free a pointer that did not come from
    // the allocator. The unchanged fields and the empty logs below show that FillValue refuses
    // before it touches the record.
    int32_t hostOwned[2] = {1, 2};
    record.flags = EBODRIV_FLAG_LOCKED;
    record.data = hostOwned;
    record.type = EBODRIV_DT_LONG;
    record.count = 2;
    EXPECT_FALSE(plugin::FillValue(&record, 1.0));
    EXPECT_FALSE(plugin::FillValue(&record, std::string("x")));
    EXPECT_EQ(record.data, hostOwned);
    EXPECT_EQ(record.type, EBODRIV_DT_LONG);
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(record.flags, uint32_t{EBODRIV_FLAG_LOCKED});
    EXPECT_TRUE(host.made.empty());
    EXPECT_TRUE(host.deleted.empty());
    // The reading side hides the content as well: the record still holds LONG and a pointer, but
    // while locked it reports no type and no data.
    EXPECT_EQ(plugin::ValueType(&record), EBODRIV_DT_UNKNOWN);
    EXPECT_EQ(plugin::ValueData(&record), nullptr);
    record = ToValueDa{};  // nothing of the host's is to be freed
}

TEST_F(ValueRecordTest, BorrowedBlockIsNotFreedAndOnlyItsMarkIsCleared) {
    int32_t hostOwned[1] = {9};
    // 4 is another flag bit beside the borrowed mark and has to survive the fill. Afterwards the
    // record owns a block from the fake, which TearDown releases.
    record.flags = EBODRIV_FLAG_BORROWED | 4u;
    record.data = hostOwned;
    record.type = EBODRIV_DT_LONG;
    record.count = 1;
    ASSERT_TRUE(plugin::FillValue(&record, int16_t{3}));
    EXPECT_TRUE(host.deleted.empty());
    EXPECT_EQ(record.flags, 4u);
    EXPECT_NE(record.data, hostOwned);
    EXPECT_EQ(record.type, EBODRIV_DT_SHORT);
    EXPECT_EQ(plugin::ValueType(&record), EBODRIV_DT_SHORT);
    EXPECT_EQ(plugin::ValueData(&record), record.data);
}

// Unlike FillValue, which drops the old block even when it fails, FillDoublesInPlace keeps the
// record unchanged until the callback has written the new block. The rows go through success and
// the ways to fail.
TEST_F(ValueRecordTest, FillInPlaceReleasesTheOldBlockOnlyOnceTheNewOneIsWritten) {
    using plugin::InPlaceFill;
    enum class Write { All, Fails, Throws };
    const struct {
        const char *what;
        bool locked, failNew;
        Write write;
        InPlaceFill outcome;
        bool writeCalled;
    } cases[] = {
        {"written", false, false, Write::All, InPlaceFill::Filled, true},
        {"write fails", false, false, Write::Fails, InPlaceFill::Failed, true},
        {"write throws", false, false, Write::Throws, InPlaceFill::Failed, true},
        {"no block", false, true, Write::All, InPlaceFill::NoBlock, false},
        {"locked", true, false, Write::All, InPlaceFill::Locked, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The row without a block leaves failNew set, which would make the setup fill of the next
        // row fail.
        host.failNew = false;
        ASSERT_TRUE(plugin::FillValue(&record, int32_t{5}));  // the block held before
        void *held = record.data;
        // The setup fill releases the block left by the previous row; clearing the logs after it
        // leaves just what FillDoublesInPlace does.
        host.made.clear();
        host.deleted.clear();
        // The lock is set after the setup fill, because a locked record would refuse that fill
        // too.
        record.flags = c.locked ? uint32_t{EBODRIV_FLAG_LOCKED} : 0u;
        host.failNew = c.failNew;
        bool called = false;
        auto write = [&](double *block) {
            called = true;
            block[0] = 1.5;  // written before any failure, as a half-way read writes
            block[2] = 2.5;
            if (c.write == Write::Throws) throw std::bad_alloc();
            return c.write == Write::All;
        };
        // A throwing callback gives no return value, so the outcome is set by hand there and the
        // checks below serve all rows.
        InPlaceFill outcome = InPlaceFill::Locked;
        if (c.write == Write::Throws) {
            EXPECT_THROW(plugin::FillDoublesInPlace(&record, 3, write), std::bad_alloc);
            outcome = InPlaceFill::Failed;
        } else {
            outcome = plugin::FillDoublesInPlace(&record, 3, write);
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(called, c.writeCalled);
        record.flags = 0;
        if (c.outcome == InPlaceFill::Filled) {
            // The new block in place, the old one released after it was made.
            ASSERT_EQ(host.made.size(), 1u);
            EXPECT_EQ(record.data, host.made[0].data);
            EXPECT_EQ(record.type, EBODRIV_DT_DOUBLE);
            EXPECT_EQ(record.count, 3);
            EXPECT_EQ(At<double>(2), 2.5);
            ASSERT_EQ(host.deleted.size(), 1u);
            EXPECT_EQ(host.deleted[0], std::make_pair(int32_t{EBODRIV_DT_LONG}, held));
        } else {
            // The record as it was; a block made for it went back as a double block.
            EXPECT_EQ(record.data, held);
            EXPECT_EQ(record.type, EBODRIV_DT_LONG);
            EXPECT_EQ(record.count, 1);
            EXPECT_EQ(At<int32_t>(0), 5);
            // Failed and throwing writes made one block and returned it; with no block or a locked
            // record both logs are empty. Comparing the sizes covers both.
            ASSERT_EQ(host.deleted.size(), host.made.size());
            if (!host.made.empty()) {
                EXPECT_EQ(host.deleted[0],
                          std::make_pair(int32_t{EBODRIV_DT_DOUBLE}, host.made[0].data));
            }
        }
    }
}

// 9 is a gap between the known codes, and -1 and 11 lie just outside them; all three give the same
// name as code 0.
TEST(DataTypeNameTest, NamesEveryCodeAndUnknownOnes) {
    const std::pair<int32_t, const char *> cases[] = {
        {0, "DT_UNKNOWN"},  {1, "DT_BYTE"},    {2, "DT_SHORT"},  {3, "DT_LONG"},
        {4, "DT_LONGLONG"}, {5, "DT_FLOAT"},   {6, "DT_DOUBLE"}, {7, "DT_DATE"},
        {8, "DT_STRING"},   {9, "DT_UNKNOWN"}, {10, "DT_BLOB"},  {11, "DT_UNKNOWN"},
        {-1, "DT_UNKNOWN"}};
    for (const auto &c : cases) EXPECT_EQ(plugin::DataTypeName(c.first), c.second) << c.first;
}

// Seconds count from the start of year 0, so 12:34:56 on its first day is 12 * 3600 + 34 * 60 + 56
// = 45296.
struct DateCase {
    int32_t year, month, day, hour, minute, second;
    double seconds;
};

class ToDateValueTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ToDateValueTest, GivesSecondsAndNoFraction) {
    const DateCase &c = GetParam();
    DateValue v = plugin::ToDateValue(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(v.seconds, c.seconds);
    EXPECT_EQ(v.fraction, 0.0);
}

// 25 hours, -1 minute and 61 seconds add 90000 - 60 + 61 = 90001 seconds to the day. 67506 does
// not fit 16 bits and wraps by 65536 to 1970.
INSTANTIATE_TEST_SUITE_P(
    Dates, ToDateValueTest,
    ::testing::Values(DateCase{2004, 2, 19, 0, 0, 0, 63244281600.0},
                      DateCase{1970, 1, 1, 0, 0, 0, 62167132800.0},
                      DateCase{1, 1, 1, 0, 0, 0, 31536000.0},
                      // A time of day alone gives the seconds of that day.
                      DateCase{0, 1, 1, 12, 34, 56, 45296.0},
                      DateCase{0, 12, 31, 0, 0, 0, 31536000.0},
                      DateCase{2000, 12, 31, 23, 59, 59, 63145439999.0},
                      DateCase{2000, 3, 1, 0, 0, 0, 63119001600.0},  // after a 400-year leap day
                      DateCase{1900, 3, 1, 0, 0, 0, 59963241600.0},  // 1900 has no leap day
                      // Clamped fields: year below 0, month and day outside their range.
                      DateCase{-7, 1, 1, 12, 34, 56, 45296.0},
                      DateCase{2004, 0, 19, 0, 0, 0, 63241603200.0},   // month 1
                      DateCase{1969, 13, 40, 0, 0, 0, 62167046400.0},  // 1969-12-31
                      DateCase{1970, 1, 0, 0, 0, 0, 62167132800.0},
                      // Hours, minutes and seconds are not clamped.
                      DateCase{1970, 1, 1, 25, -1, 61, 62167132800.0 + 90001.0},
                      // Arguments are taken as 16-bit numbers: 67506 is year 1970.
                      DateCase{67506, 1, 1, 0, 0, 0, 62167132800.0}));

// IndSetDefaults: "NOVALUE" records set the default of their type.
class SetDefaultsTest : public ::testing::Test {
protected:
    // The record points straight at the caller's data with no host block, so the data has to
    // outlive the Set call and there is nothing to release.
    ToValueDa Novalue(int32_t type, void *data, int32_t count = 1, const char *name = "NOVALUE") {
        ToValueDa r{};
        r.attribute = name;
        r.type = type;
        r.data = data;
        r.count = count;
        return r;
    }
    void Set(std::vector<ToValueDa> records) {
        DriverStatus status{7, nullptr};
        driver.SetDefaults(records.data(), static_cast<int32_t>(records.size()), &status);
        EXPECT_EQ(status.code, 7);  // the status is left as the host passed it
    }

    // Declared before driver because members are initialised in this order and the driver's
    // constructor is given its address.
    DriverStatus created{};
    driver::ToMeasFileDriver driver{0, &created};
};

// The arrays carry a second element that differs from the first, such as 99 after -2, so taking
// the wrong one is noticed. The initial double default is not 0, so the 0.0 from d also shows that
// the record was used.
TEST_F(SetDefaultsTest, EachTypeTakesTheFirstElement) {
    uint8_t b = 0x5A;
    int16_t s[] = {-2, 99};
    int32_t l = 42;
    int64_t ll = -9000000000;
    float f = 2.5f;
    double d[] = {0.0, 1.0};
    DateValue date{100.0, 0.5};
    const char *texts[] = {"n/a", "other"};
    uintptr_t ref = 0x1234;
    Set({Novalue(EBODRIV_DT_BYTE, &b), Novalue(EBODRIV_DT_SHORT, s, 2),
         Novalue(EBODRIV_DT_LONG, &l), Novalue(EBODRIV_DT_LONGLONG, &ll),
         Novalue(EBODRIV_DT_FLOAT, &f), Novalue(EBODRIV_DT_DOUBLE, d, 2),
         Novalue(EBODRIV_DT_DATE, &date), Novalue(EBODRIV_DT_STRING, texts, 2),
         Novalue(EBODRIV_DT_INSTANCE, &ref)});
    const plugin::NoValueDefaults &v = driver.NoValues();
    EXPECT_EQ(v.byteValue, 0x5A);
    EXPECT_EQ(v.shortValue, -2);
    EXPECT_EQ(v.longValue, 42);
    EXPECT_EQ(v.longLongValue, -9000000000);
    EXPECT_EQ(v.floatValue, 2.5f);
    EXPECT_EQ(v.doubleValue, 0.0);
    EXPECT_EQ(v.dateValue.seconds, 100.0);
    EXPECT_EQ(v.dateValue.fraction, 0.5);
    EXPECT_EQ(v.stringValue, "n/a");
    EXPECT_EQ(v.instanceValue, 0x1234u);
}

TEST_F(SetDefaultsTest, RecordsWithoutAUsableMarkerChangeNothing) {
    double d = 0.0;
    const char *nullText[] = {nullptr};
    ToValueDa locked = Novalue(EBODRIV_DT_DOUBLE, &d);
    locked.flags = EBODRIV_FLAG_LOCKED;
    ToValueDa nullName = Novalue(EBODRIV_DT_DOUBLE, &d);
    nullName.attribute = nullptr;
    // Each record is unusable for one reason: a name that differs by case or a trailing blank, a
    // null name, the lock, a count below 1, null data, a null text, or a type without a default. d
    // is 0.0, unlike the initial default, so a DOUBLE record taken by mistake would change
    // doubleValue.
    Set({Novalue(EBODRIV_DT_DOUBLE, &d, 1, "novalue"),
         Novalue(EBODRIV_DT_DOUBLE, &d, 1, "NOVALUE "), nullName, locked,
         Novalue(EBODRIV_DT_DOUBLE, &d, 0), Novalue(EBODRIV_DT_DOUBLE, &d, -1),
         Novalue(EBODRIV_DT_DOUBLE, nullptr), Novalue(EBODRIV_DT_STRING, nullText),
         Novalue(EBODRIV_DT_STRING, nullptr), Novalue(EBODRIV_DT_UNKNOWN, &d),
         Novalue(EBODRIV_DT_BLOB, &d), Novalue(11, &d)});
    const plugin::NoValueDefaults v;
    EXPECT_EQ(driver.NoValues().doubleValue, v.doubleValue);
    EXPECT_EQ(driver.NoValues().stringValue, ";;;;;");

    DriverStatus status{7, nullptr};
    driver.SetDefaults(nullptr, 3, &status);  // no array: nothing to read
    EXPECT_EQ(status.code, 7);
}

TEST(NoValueDefaultsTest, InitialValuesHaveTheDocumentedBits) {
    const plugin::NoValueDefaults v;
    uint32_t floatBits;
    uint64_t doubleBits;
    // memcpy reads the bits without breaking the aliasing rules, as a pointer cast would.
    // Comparing bits also catches a value that is off by one unit in the last place.
    std::memcpy(&floatBits, &v.floatValue, 4);
    std::memcpy(&doubleBits, &v.doubleValue, 8);
    EXPECT_EQ(static_cast<uint16_t>(v.shortValue), 0x8001);
    EXPECT_EQ(static_cast<uint32_t>(v.longValue), 0xB669FD2Eu);
    // The long long default is the long one sign-extended: 0xB669FD2E as a signed number is
    // -1234567890, the same in both widths.
    EXPECT_EQ(static_cast<uint64_t>(v.longLongValue), 0xFFFFFFFFB669FD2Eull);
    EXPECT_EQ(floatBits, 0x71606318u);
    EXPECT_EQ(doubleBits, 0x7E3A8BD17637072Bull);
}

}  // namespace
