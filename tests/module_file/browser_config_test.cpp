// The default browser configuration travels with the module: on Windows as
// the resource the host looks up (type "STPFILES", id 101, German (Germany)),
// on Linux as the file beside the module. Either holds the bytes of the
// configuration file of the sources, unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(BrowserConfiguration, TravelsWithTheModuleUnchanged) {
    const std::string expected = ReadBytes(EBODRIV_BROWSER_CONFIG);
    ASSERT_FALSE(expected.empty()) << EBODRIV_BROWSER_CONFIG;
#ifdef _WIN32
    HMODULE module = LoadLibraryA(EBODRIV_MODULE_PATH);
    ASSERT_NE(module, nullptr) << EBODRIV_MODULE_PATH << " error " << GetLastError();
    HRSRC resource = FindResourceExA(module, "STPFILES", MAKEINTRESOURCEA(101),
                                     MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN));
    ASSERT_NE(resource, nullptr) << "error " << GetLastError();
    HGLOBAL loaded = LoadResource(module, resource);
    ASSERT_NE(loaded, nullptr);
    const char *data = static_cast<const char *>(LockResource(loaded));
    ASSERT_NE(data, nullptr);
    std::string actual(data, SizeofResource(module, resource));
    FreeLibrary(module);
#else
    std::string modulePath = EBODRIV_MODULE_PATH;
    std::string beside = modulePath.substr(0, modulePath.find_last_of('/') + 1) + "EboDriv.stp";
    std::string actual = ReadBytes(beside);
#endif
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected);
}

}  // namespace
