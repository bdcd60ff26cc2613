#include "files/channel_value_reader.h"

#include <algorithm>
#include <new>

#include "files/number_decoding.h"
#include "platform/file_io.h"

namespace EboFile {

namespace {

// Rows up to this length are read whole, many at a time; from one value to
// the next in longer rows the reader seeks instead, as reading the bytes in
// between would cost more than the extra call.
constexpr int64_t kLongRowBytes = 16 * 1024;

// Values are decoded and converted in tiles small enough to stay in the
// first-level cache between the two steps.
constexpr int64_t kTileValues = 2048;

}  // namespace

void DecodeChannelValues(const unsigned char *src, int64_t stride, int64_t n,
                         const ChannelLayout &layout, const ValueConversion &conversion,
                         double *out, ExtentAccumulator *extent, ValuePieceFinisher *finisher) {
    // Integer formats: decode and convert in one loop where the marking can
    // be had as an interval of stored integers.
    DecodeSteps steps;
    double lo, hi;
    const bool fused =
        DecodedRange(layout.code, lo, hi) && PlanIntegerConversion(conversion, lo, hi, steps);
    for (int64_t t = 0; t < n; t += kTileValues) {
        size_t len = static_cast<size_t>(std::min(kTileValues, n - t));
        const unsigned char *tile = src + t * stride;
        if (fused) {
            DecodeValues(tile, static_cast<ptrdiff_t>(stride), len, layout.code, layout.mask,
                         layout.swapBytes, steps, out + t);
        } else {
            DecodeValues(tile, static_cast<ptrdiff_t>(stride), len, layout.code, layout.mask,
                         layout.swapBytes, out + t);
            ConvertValues(out + t, len, conversion);
        }
        if (extent != nullptr) extent->Add(out + t, len);
        if (finisher != nullptr) finisher->Finish(out + t, len);
    }
}

ChannelValueReader::ChannelValueReader(platform::InputFile &file, int64_t fileSize,
                                       const ChannelLayout &layout,
                                       const ValueConversion &conversion)
    : file_(file), fileSize_(fileSize), layout_(layout), conversion_(conversion) {
    // The layout comes checked from the caller (stride >= width > 0,
    // firstByte >= 0); a value is present when its own bytes are, so a short
    // last row still yields its value.
    if (layout_.width > 0 && layout_.stride >= layout_.width && layout_.firstByte >= 0 &&
        fileSize_ - layout_.firstByte >= layout_.width)
        present_ = (fileSize_ - layout_.firstByte - layout_.width) / layout_.stride + 1;
}

ChannelValueReader::~ChannelValueReader() = default;

bool ChannelValueReader::EnsureBuffer(int64_t bytes) {
    if (bufferSize_ >= bytes) return true;
    if (bytes <= kOwnRoomBytes) {
        buffer_ = ownRoom_;
        bufferSize_ = kOwnRoomBytes;
        return true;
    }
    made_.reset();
    buffer_ = nullptr;
    bufferSize_ = 0;
    if (static_cast<uint64_t>(bytes) > SIZE_MAX) return false;
    made_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(bytes)]);
    if (!made_) return false;
    buffer_ = made_.get();
    bufferSize_ = bytes;
    return true;
}

void ChannelValueReader::FillNoValues(double *out, int64_t n) const {
    std::fill(out, out + n, conversion_.fileNoValue);
}

bool ChannelValueReader::ReadSpans(int64_t first, int64_t n, double *out, ExtentAccumulator *extent,
                                   ValuePieceFinisher *finisher, int64_t &done) {
    const int64_t stride = layout_.stride, width = layout_.width;
    const int64_t wholeSpan = (n - 1) * stride + width;
    const int64_t capacity = std::min(wholeSpan, std::max(kReadBufferBytes, stride + width));
    if (!EnsureBuffer(capacity)) return false;
    const int64_t valuesPerRead = (capacity - width) / stride + 1;
    while (done < n) {
        int64_t m = std::min(valuesPerRead, n - done);
        int64_t span = (m - 1) * stride + width;
        if (!file_.Seek(layout_.firstByte + (first + done) * stride)) return false;
        int64_t got = file_.Read(buffer_, span);
        if (got < 0) return false;
        if (got < span) {
            // The file became shorter than its size said: what is missing
            // counts as values without bytes.
            m = got >= width ? (got - width) / stride + 1 : 0;
            DecodeChannelValues(buffer_, stride, m, layout_, conversion_, out + done, extent,
                                finisher);
            done += m;
            return true;
        }
        DecodeChannelValues(buffer_, stride, m, layout_, conversion_, out + done, extent,
                                finisher);
        done += m;
    }
    return true;
}

bool ChannelValueReader::ReadEachValue(int64_t first, int64_t n, double *out,
                                       ExtentAccumulator *extent, ValuePieceFinisher *finisher,
                                       int64_t &done) {
    const int64_t width = layout_.width;
    const int64_t capacity = std::min(kReadBufferBytes, n * width);
    if (!EnsureBuffer(capacity)) return false;
    const int64_t batch = capacity / width;
    while (done < n) {
        int64_t m = std::min(batch, n - done), j = 0;
        bool shortRead = false;
        for (; j < m; ++j) {
            if (!file_.Seek(layout_.firstByte + (first + done + j) * layout_.stride)) return false;
            int64_t got = file_.Read(buffer_ + j * width, width);
            if (got < 0) return false;
            if (got < width) {
                shortRead = true;
                break;
            }
        }
        DecodeChannelValues(buffer_, width, j, layout_, conversion_, out + done, extent,
                            finisher);
        done += j;
        if (shortRead) return true;
    }
    return true;
}

bool ChannelValueReader::Read(int64_t first, int64_t n, double *out, ExtentAccumulator *extent,
                              ValuePieceFinisher *finisher) {
    if (first < 0 || n < 0) return false;
    if (n == 0) return true;
    int64_t presentEnd = std::clamp(present_, first, first + n);
    int64_t done = 0;
    if (presentEnd > first) {
        bool ok = layout_.stride <= kLongRowBytes
                      ? ReadSpans(first, presentEnd - first, out, extent, finisher, done)
                      : ReadEachValue(first, presentEnd - first, out, extent, finisher, done);
        if (!ok) return false;
    }
    // The file's no-value never enters either extent, so the accumulator
    // need not see these.
    FillNoValues(out + done, n - done);
    if (finisher != nullptr && done < n) finisher->Finish(out + done, static_cast<size_t>(n - done));
    return true;
}

}  // namespace EboFile
