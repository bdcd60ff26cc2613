/*
 * Gives a test a directory of its own and fills it with data files and headers. The constructor
 * claims the directory, each write goes through File and WriteData into it, and the destructor
 * removes it with all its content. Channel and ImplicitChannel build the key lines that
 * WriteHeader frames as channel sections.
 */
#include "scratch_measurement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <fstream>

namespace ebotest {

ScratchMeasurement::ScratchMeasurement() {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? test->name() : "measurement";
    for (char &c : name)
        if (c == '/' || c == '\\') c = '_';
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        dir_ = base / ("ebodriv_values_" + name + "_" + std::to_string(counter++));
        std::error_code error;
        // False without an error means the directory is already there, perhaps left by an earlier
        // run; the loop then tries the next number, so _1 after _0. A real error ends the loop,
        // since another number would hardly help, and leaves dir_ naming a directory that was not
        // made.
        if (std::filesystem::create_directory(dir_, error)) break;
        if (error) {
            ADD_FAILURE() << "cannot make " << dir_.string() << ": " << error.message();
            break;
        }
    }
}

ScratchMeasurement::~ScratchMeasurement() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string ScratchMeasurement::File(const std::string &name) const {
    // The name must be relative: joining an absolute one would drop dir_ and lead outside the
    // directory.
    return (dir_ / name).string();
}

std::string ScratchMeasurement::WriteData(const std::string &name, const std::string &bytes) const {
    const std::string path = File(name);
    // Binary mode keeps a 0x0A byte of a value, and the CR LF of a header, from being translated
    // on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
    return path;
}

std::string ScratchMeasurement::WriteHeader(const std::vector<std::string> &globalLines,
                                            const std::vector<std::vector<std::string>> &channels,
                                            const std::string &name) const {
    std::string text = "EBOEXTENDED {@:ENGLISH}\r\n#BEGINGLOBALHEADER\r\n1,WINDOWS values test\r\n";
    for (const std::string &line : globalLines) text += line + "\r\n";
    text += "#ENDGLOBALHEADER\r\n";
    for (const std::vector<std::string> &section : channels) {
        text += "#BEGINCHANNELHEADER\r\n";
        for (const std::string &line : section) text += line + "\r\n";
        text += "#ENDCHANNELHEADER\r\n";
    }
    // A second header under the same name, the default one included, replaces the first.
    return WriteData(name, text);
}

std::vector<std::string> Channel(const std::string &name, const std::string &dataType,
                                 int32_t count, const std::string &dataFile,
                                 const std::vector<std::string> &extra) {
    // The count goes into the key line as given and is not compared with the data file.
    std::vector<std::string> lines = {"200," + name,     "210,EXPLICIT",
                                      "211," + dataFile, "213,CHANNEL",
                                      "214," + dataType, "220," + std::to_string(count)};
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

std::vector<std::string> ImplicitChannel(const std::string &name, int32_t count, double start,
                                         double increment) {
    // to_chars gives the shortest text that reads back as the same double, whatever the locale:
    // 0.5 stays 0.5, and 1e-9 is not rounded to zero as std::to_string would. It writes no
    // terminating zero, so result.ptr marks the end.
    auto number = [](double v) {
        char text[64];
        auto result = std::to_chars(text, text + sizeof(text), v);
        return std::string(text, result.ptr);
    };
    return {"200," + name,          "210,IMPLICIT",
            "214,REAL64",           "220," + std::to_string(count),
            "240," + number(start), "241," + number(increment)};
}

}  // namespace ebotest
