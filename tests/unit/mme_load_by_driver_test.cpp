// The driver opens MME channel lists through the factory: a list without a
// whole channel count fails Initialize with the file error, and Refresh reads
// the list and its channel files again.
#include <gtest/gtest.h>

#include <string>

#include "driver/meas_file_driver.h"
#include "mme_test_files.h"

namespace {

using mme_test::Key;

TEST(DriverMmeLoad, InitializeAndRefreshReadTheChannelList) {
    mme_test::TempDir dir;
    std::string list = dir.WriteLines(
        "m.chn", {Key("Number of channels", "1"), Key("Name of channel 001", "Eins")});
    DriverStatus status{};
    driver::ToMeasFileDriver driver(0, &status);
    driver.ParameterSet(list, &status);
    driver.Initialize(&status);
    EXPECT_EQ(status.code, EBODRIV_OK);
    ASSERT_NE(driver.Reader(), nullptr);
    EXPECT_EQ(driver.Reader()->GetChannelName(0), "Eins");
    EXPECT_EQ(driver.Reader()->GetChannelCount(), 2);  // with its time channel

    dir.WriteLines("m.001", {Key("Channel code", "Zwei"), Key("Number of samples", "1"), "5"});
    EXPECT_TRUE(driver.Refresh());
    EXPECT_EQ(driver.Reader()->GetChannelName(0), "Zwei");
    EXPECT_EQ(driver.Reader()->GetValue(0, 0), 5.0);

    dir.WriteLines("m.chn", {Key("Number of channels", "one")});
    EXPECT_FALSE(driver.Refresh());
    EXPECT_EQ(driver.Reader()->GetChannelName(0), "Zwei");

    driver.Initialize(&status);
    EXPECT_EQ(status.code, EBODRIV_FILE_ERROR);
    dir.WriteLines("m.chn", {Key("Name of channel 001", "Eins")});
    driver.Initialize(&status);
    EXPECT_EQ(status.code, EBODRIV_FILE_ERROR);
}

}  // namespace
