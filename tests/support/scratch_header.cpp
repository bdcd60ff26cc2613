#include "scratch_header.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace ebotest {

namespace {

std::string UniquePath() {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? test->name() : "header";
    for (char &c : name)
        if (c == '/' || c == '\\') c = '_';
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("ebodriv_" + name + "_" + std::to_string(counter++) + ".dat");
    return path.string();
}

}  // namespace

ScratchHeader::ScratchHeader(const std::vector<std::string> &lines) : path_(UniquePath()) {
    Write(lines);
}

ScratchHeader::~ScratchHeader() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void ScratchHeader::Write(const std::vector<std::string> &lines) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    for (const std::string &line : lines) out << line << "\r\n";
    if (!out) ADD_FAILURE() << "cannot write " << path_;
}

std::vector<std::string> HeaderLines(const std::vector<std::string> &globalLines,
                                     const std::vector<std::string> &channelNames) {
    std::vector<std::string> lines = {"EBOEXTENDED {@:ENGLISH}", "#BEGINGLOBALHEADER",
                                      "1,WINDOWS scratch"};
    lines.insert(lines.end(), globalLines.begin(), globalLines.end());
    lines.push_back("#ENDGLOBALHEADER");
    for (const std::string &name : channelNames) {
        lines.insert(lines.end(),
                     {"#BEGINCHANNELHEADER", "200," + name, "210,IMPLICIT", "214,REAL64", "220,100",
                      "240,0", "241,0.5", "#ENDCHANNELHEADER"});
    }
    return lines;
}

}  // namespace ebotest
