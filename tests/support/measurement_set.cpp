/*
 * Computes the values of two small measurements from fixed formulas, turns them into header text,
 * binary data and channel text, and has each Write put them into a scratch directory. The header
 * text describes the data files it names, so the channel lines and the byte builders must change
 * together. In both sets the data files are written first and the naming file last, and the caller
 * gets what the scratch directory answers for that last one.
 */
#include "measurement_set.h"

#include <cstdint>
#include <cstring>
#include <sstream>

#include "../common/header_text.h"

namespace ebotest {

namespace {

// The width in the file is sizeof(T), so callers cast to the exact type first: int16_t adds 2
// bytes, float adds 4.
template <typename T>
void AppendLittleEndian(std::string &bytes, T value) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    // The test machines are little-endian, as the files are.
    bytes.append(reinterpret_cast<const char *>(raw), sizeof(T));
}

}  // namespace

double HeaderMeasurement::Force(int i) {
    return i == 7 ? -999.0 : i * 3.0 - 10.0;
}
double HeaderMeasurement::Pressure(int i) {
    // Multiples of a quarter are exact in REAL32, so a test may compare them without a tolerance.
    return i * 0.25;
}
double HeaderMeasurement::Temp(int i) {
    return 100.0 - i;
}

// The 220 lines take kValues, so the declared lengths follow the number of values the byte
// builders write.
std::vector<std::string> HeaderMeasurement::HeaderLines() {
    const std::string values = std::to_string(kValues);
    return ebotest::HeaderLines(
        {.preamble = {kEnglishLine},
         .global = {"1,WINDOWS fault bench",
                    "2,3.1",
                    "101,Fault injection run",
                    "102,First comment",
                    "102,Second comment",
                    "102,",
                    "102,Fourth comment",
                    "103,Tester",
                    "104,19.02.2004",
                    "105,08:15:30",
                    "106,Opening",
                    "106,Middle",
                    "110,dd.mm.yyyy hh:nn:ss",
                    "111,-999",
                    "112,High -> Low",
                    "120,Courier New",
                    "121,10",
                    "122,Arial",
                    "123,12",
                    "130,extra one",
                    "131,extra two"},
         .channels = {
             {"200,Time", "201,time axis", "202,s", "210,IMPLICIT", "213,CHANNEL", "214,REAL64",
              "220," + values, "240,0", "241,0.5", "260,Time"},
             {"200,Force", "201,pedal force", "202,N", "210,EXPLICIT", "211,faults.i16",
              "213,CHANNEL", "214,INT16", "220," + values, "221,1", "230,4", "250,-10", "251,47",
              "252,yes", "253,increasing", "260,Numeric"},
             {"200,Pressure", "201,line pressure", "202,bar", "210,EXPLICIT", "211,faults.r32",
              "213,BLOCK", "214,REAL32", "220," + values, "221,1", "222,2"},
             {"200,Temp", "201,oil temperature", "202,C", "210,EXPLICIT", "211,faults.r32",
              "213,BLOCK", "214,REAL32", "220," + values, "221,2", "222,2"}}});
}

std::string HeaderMeasurement::Int16Bytes() {
    std::string bytes;
    for (int i = 0; i < kValues; ++i) AppendLittleEndian(bytes, static_cast<int16_t>(Force(i)));
    return bytes;
}

// Pressure and Temp alternate row by row, in the order of their 221 lines: the first row holds 0
// and 100, the second 0.25 and 99.
std::string HeaderMeasurement::Real32BlockBytes() {
    std::string bytes;
    for (int i = 0; i < kValues; ++i) {
        AppendLittleEndian(bytes, static_cast<float>(Pressure(i)));
        AppendLittleEndian(bytes, static_cast<float>(Temp(i)));
    }
    return bytes;
}

std::string HeaderMeasurement::Write(const testing_support::ScratchDir &dir) {
    dir.Write("faults.i16", Int16Bytes());
    dir.Write("faults.r32", Real32BlockBytes());
    return dir.Write("faults.dat", mme_test::Lines(HeaderLines()));
}

double MmeMeasurement::Sample(int i, double scale) {
    // With scale 1 the samples run from 0.5 to 3, with scale -2 from -1 to -6; such short decimals
    // print exactly at the stream's default precision.
    return scale * (i + 1) * 0.5;
}

// The third name has no channel file on purpose: Write makes only faults.001 and faults.002.
std::string MmeMeasurement::ListText() {
    return mme_test::Lines({mme_test::Key("Data format edition number", "1.6"),
                            mme_test::Key("Number of channels", "3"),
                            mme_test::Key("Name of channel 001", "Head acceleration"),
                            mme_test::Key("Name of channel 002", "Chest deflection"),
                            mme_test::Key("Name of channel 003", "Missing sensor")});
}

std::string MmeMeasurement::ChannelText(const char *code, double scale) {
    std::vector<std::string> lines = {mme_test::Key("Channel code", code),
                                      mme_test::Key("Unit", "g"),
                                      mme_test::Key("Sampling interval", "0.001"),
                                      mme_test::Key("Time of first sample", "-0.002"),
                                      mme_test::Key("Number of samples", std::to_string(kSamples))};
    // The loop and the declared number of samples both use kSamples and must stay in step.
    for (int i = 0; i < kSamples; ++i) {
        std::ostringstream number;
        number << Sample(i, scale);
        lines.push_back(number.str());
    }
    return mme_test::Lines(lines);
}

std::string MmeMeasurement::Write(const testing_support::ScratchDir &dir) {
    dir.Write("faults.001", ChannelText("11HEAD0000ACXA", 1.0));
    dir.Write("faults.002", ChannelText("11CHST0000DSXC", -2.0));
    return dir.Write("faults.chn", ListText());
}

}  // namespace ebotest
