// Reading a range of one channel's values from its open data file: the
// stored bytes are read through a large buffer, decoded with the format's
// loop and converted (scaling, no-value marking) piece by piece, so any range
// costs one sequential pass over its bytes and memory bounded by the buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "files/value_conversion.h"

namespace platform {
class InputFile;
}

namespace EboFile {

// Where and how a channel's values are stored in its data file.
struct ChannelLayout {
    int64_t firstByte = 0;  // position of value 0
    // Bytes from one value to the next: the value width for channel storage,
    // the row length for block storage. Never smaller than width.
    int64_t stride = 0;
    int32_t width = 0;  // bytes per stored value
    int32_t code = 0;   // NumberFormat
    int32_t mask = -1;
    bool swapBytes = false;
};

// Bytes the reader reads at once (at least; less when a range needs less).
inline constexpr int64_t kReadBufferBytes = int64_t(1) << 20;

// Decodes n stored values (value k at src + k * stride) by the layout's
// format, mask and byte order, converts them, adds them to extent and hands
// them to finisher, each when it is given: the inner step of every read, in
// cache-sized tiles.
void DecodeChannelValues(const unsigned char *src, int64_t stride, int64_t n,
                         const ChannelLayout &layout, const ValueConversion &conversion,
                         double *out, ExtentAccumulator *extent = nullptr,
                         ValuePieceFinisher *finisher = nullptr);

class ChannelValueReader {
public:
    // file stays open and is read only while the reader is used; fileSize
    // is its size in bytes.
    ChannelValueReader(platform::InputFile &file, int64_t fileSize, const ChannelLayout &layout,
                       const ValueConversion &conversion);
    ~ChannelValueReader();
    ChannelValueReader(const ChannelValueReader &) = delete;
    ChannelValueReader &operator=(const ChannelValueReader &) = delete;

    // The number of values (from value 0 on) whose bytes lie wholly within
    // the file; every later value is a no-value.
    int64_t PresentCount() const { return present_; }

    // Values first ... first + n - 1 into out, decoded and converted; values
    // without bytes in the file hold the file's no-value. When extent is
    // given, every value delivered is added to it; when finisher is given,
    // every piece delivered is handed to it. False when the file cannot be
    // read or the buffer cannot be had.
    bool Read(int64_t first, int64_t n, double *out, ExtentAccumulator *extent = nullptr,
              ValuePieceFinisher *finisher = nullptr);

private:
    bool ReadSpans(int64_t first, int64_t n, double *out, ExtentAccumulator *extent,
                   ValuePieceFinisher *finisher, int64_t &done);
    bool ReadEachValue(int64_t first, int64_t n, double *out, ExtentAccumulator *extent,
                       ValuePieceFinisher *finisher, int64_t &done);
    bool EnsureBuffer(int64_t bytes);
    void FillNoValues(double *out, int64_t n) const;

    platform::InputFile &file_;
    int64_t fileSize_;
    ChannelLayout layout_;
    ValueConversion conversion_;
    int64_t present_ = 0;
    // The read buffer: the reader's own room for a short range (a few
    // values, as a header's small channels and the ends of a long one are
    // read), else a block made once per reader.
    static constexpr int64_t kOwnRoomBytes = 512;
    alignas(8) unsigned char ownRoom_[kOwnRoomBytes];
    std::unique_ptr<unsigned char[]> made_;
    unsigned char *buffer_ = nullptr;
    int64_t bufferSize_ = 0;
};

}  // namespace EboFile
