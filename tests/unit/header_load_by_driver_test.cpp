// The driver opens header files through the factory: a header that cannot be
// read fails Initialize with the file error, and a failed refresh keeps what
// was read before.
#include <gtest/gtest.h>

#include <string>

#include "../common/scratch_dir.h"
#include "driver/meas_file_driver.h"

namespace {

std::string HeaderText(const std::string &channelName) {
    return "#BEGINGLOBALHEADER\r\n1,WINDOWS\r\n#ENDGLOBALHEADER\r\n#BEGINCHANNELHEADER\r\n200," +
           channelName + "\r\n#ENDCHANNELHEADER\r\n";
}

TEST(DriverHeaderLoad, InitializeAndRefreshReadTheHeader) {
    testing_support::ScratchDir dir;
    std::string path = dir.Write("m.dat", HeaderText("Eins"));
    DriverStatus status{};
    driver::ToMeasFileDriver driver(0, &status);
    driver.ParameterSet(path, &status);
    driver.Initialize(&status);
    EXPECT_EQ(status.code, EBODRIV_OK);
    ASSERT_NE(driver.Reader(), nullptr);
    EXPECT_EQ(driver.Reader()->GetChannelName(0), "Eins");

    dir.Write("m.dat", HeaderText("Zwei"));
    EXPECT_TRUE(driver.Refresh());
    EXPECT_EQ(driver.Reader()->GetChannelName(0), "Zwei");

    dir.Write("m.dat", "no header\r\n");
    EXPECT_FALSE(driver.Refresh());
    EXPECT_EQ(driver.Reader()->GetChannelName(0), "Zwei");

    driver.Initialize(&status);
    EXPECT_EQ(status.code, EBODRIV_FILE_ERROR);
}

}  // namespace
