/*
 * Keeps header text in a file of the temporary directory for as long as a ScratchHeader lives. The
 * constructor picks the path once and writes the first text, later writes replace the content
 * under that same path, and the destructor deletes the file. ScratchHeaderLines only builds lines,
 * ready to be passed to either.
 */
#include "scratch_header.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "../common/header_text.h"

namespace ebotest {

namespace {

std::string UniquePath() {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? test->name() : "header";
    // A parameterized test has a slash in its name: Reads/0 becomes ebodriv_Reads_0_0.dat rather
    // than a path into a subdirectory.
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
    // With an error code remove does not throw, which would end the program from a destructor.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

void ScratchHeader::Write(const std::vector<std::string> &lines) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << mme_test::Lines(lines);
    if (!out) ADD_FAILURE() << "cannot write " << path_;
}

std::vector<std::string> ScratchHeaderLines(const std::vector<std::string> &globalLines,
                                            const std::vector<std::string> &channelNames) {
    HeaderShape shape{.preamble = {kEnglishLine}, .global = {"1,WINDOWS scratch"}};
    shape.global.insert(shape.global.end(), globalLines.begin(), globalLines.end());
    for (const std::string &name : channelNames)
        shape.channels.push_back(ImplicitChannel(name, "100", "0", "0.5"));
    return ebotest::HeaderLines(shape);
}

}  // namespace ebotest
