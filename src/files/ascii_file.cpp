#include "files/ascii_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "files/text_helpers.h"
#include "platform/ascii.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

namespace EboFile {

void TOASCIIFile::Clear() {
    text_.clear();
    text_.shrink_to_fit();
    textLength_ = 0;
    line_ = 0;
    oemMode_ = false;
    oemConverted_ = false;
}

namespace {

// The first byte at or after p (before end) that may end a line: a byte of
// value '\r' (13) or less. Eight bytes are tested at once: a byte b < 14
// gives (b - 14) & ~b a set top bit, and no other byte does.
char *NextControlByte(char *p, char *end) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kTops = 0x8080808080808080u;
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (((word - kOnes * 14) & ~word & kTops) != 0) break;
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) > '\r') ++p;
    return p;
}

}  // namespace

void TOASCIIFile::MarkLineEnds() {
    char *p = text_.data();
    char *const end = p + textLength_;
    while (p < end) {
        // The next CR, LF or zero byte; everything else is a line's text.
        p = NextControlByte(p, end);
        if (p == end) break;
        const char c = *p;
        if (c != '\r' && c != '\n' && c != '\0') {
            ++p;
            continue;
        }
        *p++ = '\0';
        if (c == '\r') {
            if (p < end && *p == '\n') ++p;  // the LF of a CR LF stays
        } else if (c == '\0') {
            // The line's text ended early: hide the rest of the line and its
            // line end.
            while (p < end && *p != '\r' && *p != '\n') *p++ = '\n';
            if (p == end) break;
            const bool cr = *p == '\r';
            *p++ = '\n';
            if (cr && p < end && *p == '\n') ++p;
        }
    }
}

namespace {

bool StartsWithBytes(const std::string &bytes, std::string_view mark) {
    return bytes.size() >= mark.size() && std::string_view(bytes).substr(0, mark.size()) == mark;
}

}  // namespace

bool TOASCIIFile::LoadText(const std::string &path) {
    if (!FileExists(path)) return false;
    Clear();
    try {
        std::string bytes;
        if (!platform::ReadWholeFile(path, bytes)) return false;
        // A text with a UTF-16 little-endian or a UTF-8 byte-order mark is
        // converted to the ANSI code page whole; it counts as converted, so
        // no OEM conversion touches it afterwards.
        const bool utf16 = StartsWithBytes(bytes, "\xFF\xFE");
        const bool utf8 = !utf16 && StartsWithBytes(bytes, "\xEF\xBB\xBF");
        if (utf16 || utf8) {
            std::string_view text(bytes);
            text.remove_prefix(utf16 ? 2 : 3);
            std::string converted =
                utf16 ? platform::Utf16LeToAnsi(text) : platform::Utf8ToAnsi(text);
            // Any character gives at least one byte, so an empty result means
            // the conversion failed.
            if (converted.empty() && text.size() >= (utf16 ? 2u : 1u)) return false;
            bytes.swap(converted);
        }
        textLength_ = bytes.size();
        text_ = std::move(bytes);
        MarkLineEnds();
        oemConverted_ = utf16 || utf8;
    } catch (const std::bad_alloc &) {
        Clear();
        return false;
    }
    Rewind();
    return true;
}

const char *TOASCIIFile::CurrentLine() const {
    if (line_ >= textLength_) return nullptr;
    return text_.data() + line_;
}

void TOASCIIFile::StepPast(size_t terminator) {
    // The line's zero, then the LF bytes behind it.
    const char *p = text_.data() + terminator + 1;
    const char *const end = text_.data() + textLength_;
    while (p < end && *p == '\n') ++p;
    line_ = p < end ? static_cast<size_t>(p - text_.data()) : textLength_;
}

bool TOASCIIFile::NextLine() {
    if (line_ >= textLength_) return false;
    StepPast(line_ + std::strlen(text_.data() + line_));
    return true;
}

bool TOASCIIFile::TakeLine(std::string_view &line) {
    if (line_ >= textLength_) return false;
    const char *p = text_.data() + line_;
    line = std::string_view(p, std::strlen(p));
    StepPast(line_ + line.size());
    return true;
}

bool TOASCIIFile::SkipToLineStartingWith(char c) {
    const char *const base = text_.data();
    size_t at = line_;
    while (at < textLength_) {
        const void *found = std::memchr(base + at, c, textLength_ - at);
        if (found == nullptr) break;
        at = static_cast<size_t>(static_cast<const char *>(found) - base);
        // Every line but the first follows a zero or an LF byte, and no line's
        // text holds either.
        if (at == line_ || base[at - 1] == '\0' || base[at - 1] == '\n') {
            line_ = at;
            return true;
        }
        ++at;
    }
    line_ = textLength_;
    return false;
}

bool TOASCIIFile::ReadLine(std::string &line) {
    std::string_view current;
    if (!TakeLine(current)) return false;
    line.assign(current);
    return true;
}

void TOASCIIFile::SetOemMode(bool on) {
    oemMode_ = on;
    if (!on || oemConverted_) return;
    for (Rewind(); const char *current = CurrentLine(); NextLine()) {
        char *line = text_.data() + (current - text_.data());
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
    std::string_view rest;
    if (!ReadKeyLine(kind, key, value, rest)) return false;
    if (kind == LineKind::Key) text = rest.data();
    return true;
}

bool TOASCIIFile::ReadKeyLine(LineKind &kind, int32_t &key, double &value,
                              std::string_view &text) {
    value = 0.0;
    if (!ReadKeyLineText(kind, key, text)) return false;
    if (kind == LineKind::Key) value = KeyLineNumber(key, text);
    return true;
}

bool TOASCIIFile::ReadKeyLineText(LineKind &kind, int32_t &key, std::string_view &text) {
    if (line_ >= textLength_) return false;
    // Mostly a few digits and the comma right after them. Every line ends
    // with a zero byte, so the bytes are looked at up to it and no further.
    const char *const start = text_.data() + line_;
    if (platform::IsDigitAscii(start[0])) {
        size_t digits = 0;
        int32_t number = 0;
        while (digits < 9 && platform::IsDigitAscii(start[digits]))
            number = number * 10 + (start[digits++] - '0');
        if (start[digits] == ',') {
            const char *const value = start + digits + 1;
            const size_t length = std::strlen(value);
            kind = LineKind::Key;
            key = number;
            text = std::string_view(value, length);
            StepPast(static_cast<size_t>(value - text_.data()) + length);
            return true;
        }
    }
    std::string_view line;
    TakeLine(line);
    key = 0;
    if (ClassifyMarker(line, kind)) return true;
    kind = LineKind::Other;
    // Mostly a few digits and the comma right after them.
    size_t digits = 0;
    int32_t number = 0;
    while (digits < line.size() && digits < 9 && platform::IsDigitAscii(line[digits]))
        number = number * 10 + (line[digits++] - '0');
    size_t comma;
    if (digits > 0 && digits < line.size() && line[digits] == ',') {
        key = number;
        comma = digits;
    } else {
        key = ConvertLongPrefix(line);
        comma = line.find(',');
    }
    if (comma == std::string_view::npos) return true;
    text = line.substr(comma + 1);
    kind = LineKind::Key;
    return true;
}

double KeyLineNumber(int32_t key, std::string_view text) {
    if (key < 215 || (!text.empty() && platform::IsLetterAscii(text[0]))) return 0.0;
    return ConvertDoublePrefix(text);
}

}  // namespace EboFile
