// The default browser configuration travels with the module: on Windows as
// the resource the host looks up (type "STPFILES", id 101, German (Germany)),
// on Linux as the file beside the module. Either holds the bytes of the
// configuration file of the sources, unchanged.
#include "../common/file_bytes.h"
#include "module_resource.h"
#include "module_under_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ebotest::ReadBytes;

TEST(BrowserConfiguration, TravelsWithTheModuleUnchanged) {
    const std::string expected = ReadBytes(EBODRIV_BROWSER_CONFIG);
    ASSERT_FALSE(expected.empty()) << EBODRIV_BROWSER_CONFIG;
    std::string actual;
#ifdef _WIN32
    const int kGerman = 0x07, kGermany = 0x01;  // LANG_GERMAN, SUBLANG_GERMAN
    std::string error;
    ASSERT_TRUE(testing_support::ReadModuleResource(module_file::ModuleUnderTest(), "STPFILES", 101,
                                                    kGerman, kGermany, actual, error))
        << error;
#else
    std::string modulePath = module_file::ModuleUnderTest();
    actual = ReadBytes(modulePath.substr(0, modulePath.find_last_of('/') + 1) + "EboDriv.stp");
#endif
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected);
}

}  // namespace
