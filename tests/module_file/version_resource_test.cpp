// The Windows module carries the version information a user sees in the
// file's properties: the interface version of the header as file and product
// version, in numbers and in text, with the product's name and description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ebodriv.h"
#include "module_under_test.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// The module's version block, read as a host or Explorer reads it.
std::vector<char> VersionBlock(const std::string &path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data())) block.clear();
    return block;
}

std::string Text(std::vector<char> &block, const char *name) {
    std::string query = std::string("\\StringFileInfo\\040904E4\\") + name;
    char *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void **>(&value), &length) ||
        value == nullptr)
        return "(missing)";
    return std::string(value);
}
#endif

TEST(VersionResource, NamesTheProductAndTheInterfaceVersion) {
#ifndef _WIN32
    GTEST_SKIP() << "version resources exist in Windows modules only";
#else
    const std::string path = module_file::ModuleUnderTest();
    std::vector<char> block = VersionBlock(path);
    ASSERT_FALSE(block.empty()) << "no version information in " << path;

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void **>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = (EBODRIV_VERSION_MAJOR << 16) | EBODRIV_VERSION_MINOR;
    const DWORD low = EBODRIV_VERSION_PATCH << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    EXPECT_EQ(Text(block, "FileVersion"), EBODRIV_VERSION_STRING);
    EXPECT_EQ(Text(block, "ProductVersion"), EBODRIV_VERSION_STRING);
    EXPECT_EQ(Text(block, "ProductName"), "EboDriv");
    EXPECT_EQ(Text(block, "OriginalFilename"), "EboDriv.dll");
    EXPECT_NE(Text(block, "FileDescription").find("driver module"), std::string::npos);
#endif
}

}  // namespace
