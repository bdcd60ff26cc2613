// ChannelHeader: one channel section of a measurement header, as the header
// reader fills it and as the channel data access reads it. The key numbers
// name the header lines a field comes from; "number" is the double the key
// line carries, "whole" that number truncated to a 32-bit integer (a whole
// number out of range or not a number leaves the field at its default).
//
// A wide header has hundreds of thousands of these records, so a record is
// small and plain: its texts are places in the header's text pool (an empty
// text takes no bytes there, and channels with the same keyword share one
// copy), and the fields few sections give (keys 223, 230-232, 270-275,
// 280-284, 300-301) and the scan extent cache lie in a side table, in an
// entry only for the channels that have one.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/number_format.h"
#include "platform/large_block.h"

namespace EboFile {

// Default of the monotony and no-value keywords when a section gives none.
inline constexpr const char *kNotCalculated = "not_calculated";

// A text of the header's text pool: where its bytes lie there. The default
// is the empty text.
struct TextRef {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// The texts of one header's channel records, one after the other. Texts are
// only ever added, so a place stays valid while the pool lives; a text
// replaced by a setter leaves its old bytes behind.
class TextPool {
public:
    TextPool() = default;
    TextPool(TextPool &&other) noexcept { Swap(other); }
    TextPool &operator=(TextPool &&other) noexcept {
        TextPool(std::move(other)).Swap(*this);
        return *this;
    }
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;
    ~TextPool() { Release(); }

    // Adds text; throws std::length_error when the pool would pass 4 GiB.
    TextRef Add(std::string_view text) {
        if (text.empty()) return TextRef{};
        if (text.size() > capacity_ - size_) Grow(text.size());
        const TextRef ref{static_cast<uint32_t>(size_), static_cast<uint32_t>(text.size())};
        std::memcpy(bytes_ + size_, text.data(), text.size());
        size_ += text.size();
        return ref;
    }
    // Adds text in upper case (ASCII letters only).
    TextRef AddUpper(std::string_view text);
    std::string_view operator[](TextRef ref) const {
        return std::string_view(bytes_ + ref.offset, ref.length);
    }
    size_t Bytes() const { return size_; }

private:
    // Room for at least more bytes beyond those in use, the pool at least
    // doubled; the texts keep their places.
    void Grow(size_t more);
    void Release() noexcept;
    void Swap(TextPool &other) noexcept {
        std::swap(bytes_, other.bytes_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    char *bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A text that many channels usually have alike (a unit, a keyword): an entry
// of the header's table of shared texts, which channels with the same value
// share. The default is the empty text.
struct SharedText {
    uint32_t id = 0;  // entry plus one; 0 for the empty text
};

struct ChannelHeader {
    TextRef name;     // 200, right-trimmed
    TextRef comment;  // 201, right-trimmed
    // 211: the file name of the values, which lie in the header's directory
    // (HeaderState::DataFileOf joins the two); meaningful when hasDataFile.
    TextRef dataFileName;
    SharedText unit;             // 202, right-trimmed
    SharedText channelType;      // 210: trimmed, translated, upper case ("IMPLICIT", "EXPLICIT")
    SharedText dataTypeName;     // 214: trimmed, upper case
    SharedText storageMode;      // 213, trimmed, translated ("CHANNEL", "BLOCK")
    SharedText monotony;         // 253, trimmed, translated; kNotCalculated by default
    SharedText noValuesKeyword;  // 252, trimmed, translated; kNotCalculated by default
    double noValue = 0.0;        // 254, number; defaults to the file's no-value (key 111)
    // 250 and 251; the extent of the values. Computed when an implicit channel
    // is stored and when the values are loaded; an empty extent is
    // minimum = DBL_MAX, maximum = -DBL_MAX.
    double minimum = 0.0;
    double maximum = 0.0;
    // 240 and 241: start and increment of an implicit channel; offset and
    // factor of the linear scaling (value * factor + offset) of an explicit one.
    double startOrOffset = 0.0;
    double incrementOrFactor = 1.0;
    int32_t valueCount = 0;  // 220, whole, never negative
    // 221, whole, minus 1: position of the first value in the data file,
    // counted in values of valueWidth bytes (for block storage: the channel's
    // place within a row).
    int32_t firstValueIndex = 0;
    // 222, whole, times the valueWidth in force when the line is read: the row
    // length in bytes for block storage; 0 when the header gives none.
    int32_t blockOffset = 0;
    int32_t bitMask = -1;  // 215: a value of 0 keeps all bits
    // Entry of the side table plus one; 0 for a channel without one.
    uint32_t extras = 0;
    // 214 by the data type table: a NumberFormat code and the bytes per stored
    // value. A name outside the table keeps code 5 with width 0.
    uint8_t dataTypeCode = kDefaultDataTypeCode;
    uint8_t valueWidth = 0;
    bool displayType : 1 = false;       // 260: 1 for time values, else 0
    bool isImplicit : 1 = false;        // channelType is "IMPLICIT" (or "IMPLIZIT")
    bool isChannelStorage : 1 = true;   // 213: false exactly for "BLOCK" (interleaved rows)
    bool hasDataFile : 1 = false;       // the section has a key 211 line
    // The data file was looked for and not found, or key 211 names no file;
    // remembered until the header is loaded anew.
    bool dataFileMissing : 1 = false;
    // 255 (number > 0.9): the channel's no-value is compared with the stored
    // value before scaling instead of after it.
    bool noValueIsRaw : 1 = false;
    // The extent cache of an explicit channel. extentComputed: minimum and
    // maximum hold the extent of the values as loading computes it (set by a
    // load or by one streaming pass over the data file), so later extent
    // requests read no file. scanExtentKnown: the side table entry holds the
    // extent of all values with either no-value marker skipped, the answer
    // for the whole channel when minimum/maximum are no real interval.
    bool extentComputed : 1 = false;
    bool scanExtentKnown : 1 = false;
};

// The fields of a channel that few sections give, with their defaults.
struct ChannelExtras {
    std::array<double, 6> regVars{};        // 270-275, number; default the file's no-value
    std::array<int32_t, 5> attrInts{};      // 280-284, whole
    int32_t localAsciiPointer = 0;          // 223, whole
    std::array<TextRef, 2> attrTexts{};     // 300-301, as is
    TextRef separator;                      // 230, as is
    TextRef decimalSymbol;                  // 231, as is
    TextRef exponentSymbol;                 // 232, as is
    // The scan extent of ChannelHeader::scanExtentKnown.
    double scanMinimum = 0.0;
    double scanMaximum = 0.0;
};

}  // namespace EboFile
