// ChannelHeader: one channel section of a measurement header, as the header
// reader fills it and as the channel data access reads it. The key numbers
// name the header lines a field comes from; "number" is the double the key
// line carries, "whole" that number truncated to a 32-bit integer (a whole
// number out of range or not a number leaves the field at its default).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "files/number_format.h"

namespace EboFile {

// Default of the monotony and no-value keywords when a section gives none.
inline constexpr const char *kNotCalculated = "not_calculated";

struct ChannelHeader {
    std::string name;          // 200, right-trimmed
    std::string comment;       // 201, right-trimmed
    std::string dataFile;      // 211: header's directory + the file name of the value
    std::string channelType;   // 210: trimmed, translated, upper case ("IMPLICIT", "EXPLICIT")
    std::string dataTypeName;  // 214: trimmed, upper case
    // 214 by the data type table: a NumberFormat code and the bytes per stored
    // value. A name outside the table keeps code 5 with width 0.
    int32_t dataTypeCode = kDefaultDataTypeCode;
    int32_t displayType = 0;  // 260: 1 for time values, else 0
    std::string unit;         // 202, right-trimmed
    int32_t valueCount = 0;   // 220, whole, never negative
    // 221, whole, minus 1: position of the first value in the data file,
    // counted in values of valueWidth bytes (for block storage: the channel's
    // place within a row).
    int32_t firstValueIndex = 0;
    int32_t valueWidth = 0;
    // 222, whole, times the valueWidth in force when the line is read: the row
    // length in bytes for block storage; 0 when the header gives none.
    int32_t blockOffset = 0;
    double noValue = 0.0;  // 254, number; defaults to the file's no-value (key 111)
    // 250 and 251; the extent of the values. Computed when an implicit channel
    // is stored and when the values are loaded; an empty extent is
    // minimum = DBL_MAX, maximum = -DBL_MAX.
    double minimum = 0.0;
    double maximum = 0.0;
    bool isImplicit = false;       // channelType is "IMPLICIT" (or "IMPLIZIT")
    bool isChannelStorage = true;  // 213: false exactly for "BLOCK" (interleaved rows)
    // 240 and 241: start and increment of an implicit channel; offset and
    // factor of the linear scaling (value * factor + offset) of an explicit one.
    double startOrOffset = 0.0;
    double incrementOrFactor = 1.0;
    // The data file was looked for and not found, or key 211 names no file;
    // remembered until the header is loaded anew.
    bool dataFileMissing = false;
    std::array<double, 6> regVars{};               // 270-275, number; default the file's no-value
    int32_t bitMask = -1;                          // 215: a value of 0 keeps all bits
    std::array<int32_t, 5> attrInts{};             // 280-284, whole
    std::array<std::string, 2> attrTexts;          // 300-301, as is
    std::string monotony = kNotCalculated;         // 253, trimmed, translated
    std::string separator;                         // 230, as is
    std::string storageMode;                       // 213, trimmed, translated ("CHANNEL", "BLOCK")
    std::string decimalSymbol;                     // 231, as is
    std::string exponentSymbol;                    // 232, as is
    std::string noValuesKeyword = kNotCalculated;  // 252, trimmed, translated
    int32_t localAsciiPointer = 0;                 // 223, whole
    // 255 (number > 0.9): the channel's no-value is compared with the stored
    // value before scaling instead of after it.
    bool noValueIsRaw = false;

    // The extent cache of an explicit channel. extentComputed: minimum and
    // maximum hold the extent of the values as loading computes it (set by a
    // load or by one streaming pass over the data file), so later extent
    // requests read no file. scanMinimum/scanMaximum: the extent of all
    // values with either no-value marker skipped, the answer for the whole
    // channel when minimum/maximum are no real interval; valid while
    // scanExtentKnown.
    bool extentComputed = false;
    bool scanExtentKnown = false;
    double scanMinimum = 0.0;
    double scanMaximum = 0.0;
};

}  // namespace EboFile
