// Splitting one fuzz input into the files it stands for, and a small reader
// of setting bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace fuzz {

// Separates the files of one input. Printable, so that seed inputs can be read
// and written by hand, and in the dictionaries, so that the fuzzer splits and
// joins files easily.
inline constexpr std::string_view kPartSeparator = "#@FILE@#";

// Separates the files of a driver_requests input from the requests to make.
inline constexpr std::string_view kWalkSeparator = "#@WALK@#";

// The parts of input between separators (at least one, maybe empty), at most
// maxParts; the last part takes the rest of the input.
std::vector<std::string_view> SplitParts(std::string_view input, size_t maxParts);

inline std::string_view AsText(const uint8_t *data, size_t size) {
    return std::string_view(reinterpret_cast<const char *>(data), size);
}

// Takes setting values from the front of an input; zeros once it runs out.
class ByteReader {
public:
    ByteReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    template <typename T>
    T Raw() {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char &b : bytes) b = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    // The bytes not read yet.
    const uint8_t *Rest() const { return data_ + (pos_ < size_ ? pos_ : size_); }
    size_t RestSize() const { return pos_ < size_ ? size_ - pos_ : 0; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz
