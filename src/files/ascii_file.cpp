#include "files/ascii_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "files/text_helpers.h"
#include "platform/ascii.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

namespace EboFile {

void TOASCIIFile::Clear() {
    text_.clear();
    text_.shrink_to_fit();
    lineStarts_.clear();
    lineStarts_.shrink_to_fit();
    textLength_ = 0;
    line_ = 0;
    oemMode_ = false;
    oemConverted_ = false;
}

bool TOASCIIFile::LoadText(const std::string &path) {
    if (!FileExists(path)) return false;
    Clear();
    try {
        std::string bytes;
        if (!platform::ReadWholeFile(path, bytes)) return false;
        bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                     static_cast<unsigned char>(bytes[1]) == 0xFE;
        if (utf16) {
            std::string_view units(bytes);
            units.remove_prefix(2);
            std::string converted = platform::Utf16LeToAnsi(units);
            // Any unit gives at least one byte, so an empty result means the
            // conversion failed.
            if (converted.empty() && units.size() >= 2) return false;
            bytes.swap(converted);
        }
        textLength_ = bytes.size();
        text_ = std::move(bytes);
        text_.append(2, '\0');

        // CR LF, LF and CR each end a line; a last line without a line end
        // is a line too.
        size_t start = 0;
        for (size_t i = 0; i < textLength_; ++i) {
            char c = text_[i];
            if (c != '\r' && c != '\n') continue;
            lineStarts_.push_back(start);
            text_[i] = '\0';
            if (c == '\r' && i + 1 < textLength_ && text_[i + 1] == '\n') text_[++i] = '\0';
            start = i + 1;
        }
        if (start < textLength_) lineStarts_.push_back(start);
        // The text of a UTF-16 file is in the ANSI code page already.
        oemConverted_ = utf16;
    } catch (const std::bad_alloc &) {
        Clear();
        return false;
    }
    Rewind();
    return true;
}

const char *TOASCIIFile::CurrentLine() const {
    if (line_ >= lineStarts_.size()) return nullptr;
    return text_.data() + lineStarts_[line_];
}

bool TOASCIIFile::NextLine() {
    if (line_ >= lineStarts_.size()) return false;
    ++line_;
    return true;
}

bool TOASCIIFile::ReadLine(std::string &line) {
    const char *current = CurrentLine();
    if (current == nullptr) return false;
    line.assign(current);
    NextLine();
    return true;
}

void TOASCIIFile::SetOemMode(bool on) {
    oemMode_ = on;
    if (!on || oemConverted_) return;
    for (size_t start : lineStarts_) {
        char *line = text_.data() + start;
        size_t length = std::strlen(line);
        std::string converted = platform::OemToAnsi(std::string_view(line, length));
        // The conversion is byte for byte; never let it move the line ends.
        std::memcpy(line, converted.data(), std::min(length, converted.size()));
    }
    Rewind();
    oemConverted_ = true;
}

bool TOASCIIFile::ClassifyMarker(std::string_view line, LineKind &kind) {
    kind = LineKind::Other;
    if (line.empty() || line[0] != '#') return false;
    static constexpr struct {
        std::string_view marker;
        LineKind kind;
    } kMarkers[] = {{"#BEGINCHANNELHEADER", LineKind::ChannelBegin},
                    {"#ENDCHANNELHEADER", LineKind::ChannelEnd},
                    {"#BEGINGLOBALHEADER", LineKind::GlobalBegin},
                    {"#ENDGLOBALHEADER", LineKind::GlobalEnd}};
    for (const auto &m : kMarkers) {
        if (line.find(m.marker) != std::string_view::npos) {
            kind = m.kind;
            return true;
        }
    }
    return false;
}

bool TOASCIIFile::ReadKeyLine(LineKind &kind, int32_t &key, double &value, const char *&text) {
    const char *current = CurrentLine();
    if (current == nullptr) return false;
    NextLine();
    value = 0.0;
    key = 0;
    std::string_view line(current);
    if (ClassifyMarker(line, kind)) return true;
    kind = LineKind::Other;
    key = ConvertLongPrefix(line);
    size_t comma = line.find(',');
    if (comma == std::string_view::npos) return true;
    const char *p = current + comma + 1;
    if (key >= 215 && !platform::IsLetterAscii(*p)) value = ConvertDoublePrefix(p);
    text = p;
    kind = LineKind::Key;
    return true;
}

}  // namespace EboFile
