// The built module exports exactly the 27 driver functions and nothing else
// (no run-time or C++ library symbols); on Windows its export table names the
// module "EboDriv.dll" and numbers the functions 1 to 27 in alphabetical order,
// and the DLL needs nothing but Windows' own DLLs to load.
#include "export_table.h"
#include "module_under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// Alphabetical, which is also the order of the ordinals.
const std::vector<std::string> kExports = {
    "IndCountInstances",
    "IndCountValues",
    "IndCreateDriverObject",
    "IndCreateInstance",
    "IndDeleteDriverObject",
    "IndDeleteInChannel",
    "IndDeleteInstance",
    "IndDetermineSupportedFilterOp",
    "IndDetermineSupportedFunctions",
    "IndDriverInit",
    "IndGetInstance",
    "IndGetInstanceByPersistentInstanceKey",
    "IndGetParameter",
    "IndGetPersistentInstanceKey",
    "IndGetValues",
    "IndInitialize",
    "IndInsertInChannel",
    "IndIsInstanceIdValid",
    "IndLoadModel",
    "IndRefresh",
    "IndSaveModel",
    "IndSetChannelLength",
    "IndSetDefaults",
    "IndSetLoggingParameters",
    "IndSetParameter",
    "IndSetValues",
    "IndSwitchLoggingOff",
};

class ModuleExportTable : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = module_file::ModuleUnderTest();
        std::string error = module_file::ReadExportTable(path, table_);
        ASSERT_EQ(error, "") << path;
    }
    module_file::ExportTable table_;
};

TEST_F(ModuleExportTable, ListsExactlyTheDriverFunctions) {
    ASSERT_TRUE(std::is_sorted(kExports.begin(), kExports.end()));
    std::vector<std::string> names;
    for (const auto &e : table_.exports) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, kExports);
}

TEST_F(ModuleExportTable, NamesTheDllAndNumbersTheFunctionsAlphabetically) {
#ifndef _WIN32
    GTEST_SKIP() << "module name and ordinals exist in PE export tables only";
#endif
    ASSERT_TRUE(table_.pe);
    EXPECT_EQ(table_.moduleName, "EboDriv.dll");
    // No export by ordinal only.
    EXPECT_EQ(table_.functionCount, kExports.size());
    std::vector<std::pair<uint32_t, std::string>> byOrdinal;
    for (const auto &e : table_.exports) byOrdinal.emplace_back(e.ordinal, e.name);
    std::sort(byOrdinal.begin(), byOrdinal.end());
    ASSERT_EQ(byOrdinal.size(), kExports.size());
    for (size_t i = 0; i < kExports.size(); ++i) {
        EXPECT_EQ(byOrdinal[i].first, i + 1) << byOrdinal[i].second;
        EXPECT_EQ(byOrdinal[i].second, kExports[i]);
    }
}

TEST_F(ModuleExportTable, WindowsModuleImportsOnlySystemDlls) {
#ifndef _WIN32
    GTEST_SKIP() << "the GCC and C++ run-times are linked in on Windows only";
#endif
    // Anything else (libstdc++-6.dll, libgcc_s_dw2-1.dll, libwinpthread-1.dll)
    // is missing on a plain Windows machine, and the host could not load us.
    for (std::string dll : table_.imports) {
        for (char &c : dll) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(dll == "KERNEL32.DLL" || dll == "USER32.DLL" || dll == "MSVCRT.DLL") << dll;
    }
    EXPECT_FALSE(table_.imports.empty());
    EXPECT_TRUE(table_.delayImports.empty());
}

}  // namespace
