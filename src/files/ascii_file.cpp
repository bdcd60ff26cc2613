#include "files/ascii_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "files/text_helpers.h"
#include "platform/ascii.h"
#include "platform/code_page.h"
#include "platform/file_io.h"

namespace EboFile {

void TOASCIIFile::Clear() {
    text_.reset();
    textLength_ = 0;
    line_ = lineEnd_ = next_ = marked_ = 0;
    oemMode_ = false;
    oemConverted_ = false;
}

namespace {

// Zero bytes behind the text: the first ends the last line when no line end
// does, the rest let FindLineEnd load whole blocks without looking for the
// text's end.
constexpr size_t kPadding = 16;

// The first zero, CR or LF byte at or after p. The text is followed by a zero
// byte, so the search needs no bound; the padding behind it makes room for
// the last block loaded.
const char *FindLineEnd(const char *p) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (;; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i ends = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, zero), _mm_cmpeq_epi8(bytes, cr)),
            _mm_cmpeq_epi8(bytes, lf));
        if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ends)))
            return p + __builtin_ctz(mask);
    }
#else
    while (*p != '\0' && *p != '\r' && *p != '\n') ++p;
    return p;
#endif
}

}  // namespace

size_t TOASCIIFile::HideRestOfLine(size_t at) {
    char *const base = text_.get();
    while (at < textLength_ && base[at] != '\r' && base[at] != '\n') base[at++] = '\n';
    if (at == textLength_) return at;
    const bool cr = base[at] == '\r';
    base[at++] = '\n';
    return cr && base[at] == '\n' ? at + 1 : at;
}

inline size_t TOASCIIFile::MarkLineEnd(size_t end) {
    char *const base = text_.get();
    const char c = base[end];
    base[end] = '\0';
    // The byte behind the text is zero, so looking one byte on is safe.
    if (c == '\r') return base[end + 1] == '\n' ? end + 2 : end + 1;  // the LF of a CR LF stays
    if (c == '\n') return end + 1;
    // The line's text ended early at a zero byte: hide the rest of the line
    // and its line end.
    return HideRestOfLine(end + 1);
}

void TOASCIIFile::MarkLinesUpTo(size_t to) {
    const char *const base = text_.get();
    // to is a line's start, so every line end found before it lies before it.
    while (marked_ < to)
        marked_ = MarkLineEnd(static_cast<size_t>(FindLineEnd(base + marked_) - base));
}

void TOASCIIFile::Enter(size_t start) {
    if (start >= textLength_) {
        line_ = lineEnd_ = next_ = textLength_;
        return;
    }
    const char *const base = text_.get();
    line_ = start;
    lineEnd_ = static_cast<size_t>(FindLineEnd(base + start) - base);
    if (lineEnd_ < marked_) {
        // A line read before: its zero, then the LF bytes of its line end
        // (they all lie before marked_; the raw text from there on may start
        // with an LF of its own).
        size_t at = lineEnd_ + 1;
        while (at < marked_ && base[at] == '\n') ++at;
        next_ = at;
        return;
    }
    // The first line not marked yet; the last line of a text may end at the
    // text's end.
    next_ = marked_ = lineEnd_ < textLength_ ? MarkLineEnd(lineEnd_) : textLength_;
}

bool TOASCIIFile::LoadText(const std::string &path) {
    if (!FileExists(path)) return false;
    Clear();
    try {
        platform::FileBytes bytes;
        if (!platform::ReadWholeFile(path, bytes, kPadding)) return false;
        // A text with a UTF-16 little-endian or a UTF-8 byte-order mark is
        // converted to the ANSI code page whole; it counts as converted, so
        // no OEM conversion touches it afterwards.
        const std::string_view read(bytes.data.get(), bytes.size);
        const bool utf16 = read.substr(0, 2) == "\xFF\xFE";
        const bool utf8 = !utf16 && read.substr(0, 3) == "\xEF\xBB\xBF";
        if (utf16 || utf8) {
            const std::string_view text = read.substr(utf16 ? 2 : 3);
            std::string converted =
                utf16 ? platform::Utf16LeToAnsi(text) : platform::Utf8ToAnsi(text);
            // Any character gives at least one byte, so an empty result means
            // the conversion failed.
            if (converted.empty() && text.size() >= (utf16 ? 2u : 1u)) return false;
            bytes = platform::FileBytes{};
            bytes.data.reset(new char[converted.size() + kPadding]);
            bytes.size = converted.size();
            std::memcpy(bytes.data.get(), converted.data(), converted.size());
            std::memset(bytes.data.get() + bytes.size, 0, kPadding);
        }
        text_ = std::move(bytes.data);
        textLength_ = bytes.size;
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
    return text_.get() + line_;
}

bool TOASCIIFile::NextLine() {
    if (line_ >= textLength_) return false;
    Enter(next_);
    return true;
}

bool TOASCIIFile::TakeLine(std::string_view &line) {
    if (line_ >= textLength_) return false;
    line = std::string_view(text_.get() + line_, lineEnd_ - line_);
    Enter(next_);
    return true;
}

bool TOASCIIFile::SkipToLineStartingWith(char c) {
    const char *const base = text_.get();
    size_t at = line_;
    while (at < textLength_) {
        const void *found = std::memchr(base + at, c, textLength_ - at);
        if (found == nullptr) break;
        at = static_cast<size_t>(static_cast<const char *>(found) - base);
        if (at == line_) return true;
        // Up to marked_, every line but the first follows a zero or an LF
        // byte, and no line's text holds either; in the raw text after it,
        // every line follows a CR or an LF byte, and no line's text or hidden
        // rest holds either.
        const char before = base[at - 1];
        if (at <= marked_ ? before == '\0' || before == '\n' : before == '\r' || before == '\n') {
            MarkLinesUpTo(at);
            Enter(at);
            return true;
        }
        ++at;
    }
    line_ = lineEnd_ = next_ = textLength_;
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
    for (Rewind(); line_ < textLength_; NextLine()) {
        char *const line = text_.get() + line_;
        const size_t length = lineEnd_ - line_;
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
    const char *const start = text_.get() + line_;
    const std::string_view line(start, lineEnd_ - line_);
    Enter(next_);
    // Mostly a few digits and the comma right after them. The line's text
    // ends with a zero byte, which is no digit and no comma.
    size_t digits = 0;
    int32_t number = 0;
    while (digits < 9 && platform::IsDigitAscii(start[digits]))
        number = number * 10 + (start[digits++] - '0');
    if (digits > 0 && start[digits] == ',') {
        kind = LineKind::Key;
        key = number;
        text = line.substr(digits + 1);
        return true;
    }
    key = 0;
    if (ClassifyMarker(line, kind)) return true;
    kind = LineKind::Other;
    key = ConvertLongPrefix(line);
    const size_t comma = line.find(',');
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
