// A measurement written by a test into a directory of its own (removed with
// the object): a header made of key lines and the binary data files beside
// it, for cases that need values of a known shape.
//
//   ScratchMeasurement m;
//   m.WriteData("v.i16", LittleEndian<int16_t>({1, -2, 3}));
//   std::string path = m.WriteHeader({}, {Channel("speed", "INT16", 3, "v.i16")});
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ebotest {

class ScratchMeasurement {
public:
    ScratchMeasurement();
    ~ScratchMeasurement();
    ScratchMeasurement(const ScratchMeasurement &) = delete;
    ScratchMeasurement &operator=(const ScratchMeasurement &) = delete;

    // Path of a file in the directory.
    std::string File(const std::string &name) const;
    // Writes bytes as given; answers the path.
    std::string WriteData(const std::string &name, const std::string &bytes) const;
    // Writes a header (English keyword values, CR LF line ends): the global
    // section with globalLines after key 1, then the channel sections, each
    // a list of key lines. Answers the path.
    std::string WriteHeader(const std::vector<std::string> &globalLines,
                            const std::vector<std::vector<std::string>> &channels,
                            const std::string &name = "measurement.dat") const;

private:
    std::filesystem::path dir_;
};

// The key lines of an explicit channel stored channel after channel in
// dataFile, followed by extra.
std::vector<std::string> Channel(const std::string &name, const std::string &dataType,
                                 int32_t count, const std::string &dataFile,
                                 const std::vector<std::string> &extra = {});
// The key lines of an implicit channel: count values start + i * increment.
std::vector<std::string> ImplicitChannel(const std::string &name, int32_t count, double start,
                                         double increment);

// The bytes of the values, little-endian.
template <typename T>
std::string LittleEndian(const std::vector<T> &values) {
    std::string bytes;
    for (const T &v : values) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        // The test machines are little-endian; reversed on any other.
        if (std::endian::native == std::endian::big)
            for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(raw[i], raw[sizeof(T) - 1 - i]);
        bytes.append(reinterpret_cast<const char *>(raw), sizeof(T));
    }
    return bytes;
}

}  // namespace ebotest
