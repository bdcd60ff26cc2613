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
// does, the rest make room for FindLineEnd's loads.
constexpr size_t kPadding = 32;

struct LineEnd {
    const char *at;  // the first zero, CR or LF byte of a line
    bool zero;       // it is a zero byte
    bool crLf;       // it is the CR of a CR LF
};

// The end of the line that starts at p. The text is followed by a zero byte,
// so the search needs no bound; the padding behind it makes room for the
// last loads. The kind of line end comes from the same look at the bytes, so
// that stepping to the next line needs no second look at them.
inline LineEnd FindLineEnd(const char *p) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (;; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
        // With the byte after the 16: a CR at the last of them may begin a CR LF.
        const unsigned lfs =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))) | unsigned(p[16] == '\n') << 16;
        const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        if (const unsigned ends = crs | lfs | zeros) {
            const unsigned i = unsigned(__builtin_ctz(ends));
            return {p + i, ((zeros >> i) & 1) != 0, (((crs & (lfs >> 1)) >> i) & 1) != 0};
        }
    }
#else
    while (*p != '\0' && *p != '\r' && *p != '\n') ++p;
    return {p, *p == '\0', *p == '\r' && p[1] == '\n'};
#endif
}

}  // namespace

size_t TOASCIIFile::RawLineAfter(size_t end) const {
    const char *const base = text_.get();
    if (base[end] == '\0') {
        if (end >= textLength_) return textLength_;
        // A zero byte inside the line: its rest up to the line end is not read.
        do ++end;
        while (end < textLength_ && base[end] != '\r' && base[end] != '\n');
        if (end == textLength_) return end;
    }
    // The byte behind the text is zero, so looking one byte on is safe.
    return base[end] == '\r' && base[end + 1] == '\n' ? end + 2 : end + 1;
}

inline void TOASCIIFile::Enter(size_t start) {
    if (start >= textLength_) {
        line_ = lineEnd_ = next_ = textLength_;
        return;
    }
    const char *const base = text_.get();
    line_ = start;
    const LineEnd end = FindLineEnd(base + start);
    lineEnd_ = static_cast<size_t>(end.at - base);
    if (start >= marked_) {
        next_ = end.zero ? RawLineAfter(lineEnd_) : lineEnd_ + (end.crLf ? 2 : 1);
        return;
    }
    // A marked line: its zero, then the LF bytes of its line end. They all
    // lie before marked_; the raw text from there on may start with an LF of
    // its own.
    size_t at = lineEnd_ + 1;
    while (at < marked_ && base[at] == '\n') ++at;
    next_ = at;
}

void TOASCIIFile::MarkLinesUpTo(size_t to) {
    char *const base = text_.get();
    to = std::min(to, textLength_);
    while (marked_ < to) {
        const size_t end = static_cast<size_t>(FindLineEnd(base + marked_).at - base);
        const size_t after = RawLineAfter(end);
        // A zero ends the line's text; LF bytes fill the rest up to the next
        // line (for a CR LF, the LF).
        if (end < textLength_) {
            base[end] = '\0';
            std::memset(base + end + 1, '\n', after - end - 1);
        }
        marked_ = after;
    }
}

void TOASCIIFile::Rewind() { Enter(0); }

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

const char *TOASCIIFile::CurrentLine() {
    if (line_ >= textLength_) return nullptr;
    MarkLinesUpTo(next_);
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
    // Byte for byte, the whole text at once: line ends and zero bytes are
    // ASCII and stay as they are.
    platform::OemToAnsiInPlace(text_.get(), textLength_);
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
    if (kind == LineKind::Key) {
        MarkLinesUpTo(line_);  // the line read, zero-terminated
        text = rest.data();
    }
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
    // Mostly a few digits and the comma right after them, most often three.
    // The line's text ends with a zero, CR or LF byte, which is no digit and
    // no comma, so no byte past it is looked at.
    const auto digit = [start](size_t i) { return static_cast<unsigned char>(start[i]) - 48u; };
    size_t digits = 0;
    int32_t number = 0;
    if (digit(0) < 10 && digit(1) < 10 && digit(2) < 10 && start[3] == ',') {
        digits = 3;
        number = static_cast<int32_t>(digit(0) * 100 + digit(1) * 10 + digit(2));
    } else {
        while (digits < 9 && digit(digits) < 10)
            number = number * 10 + static_cast<int32_t>(digit(digits++));
    }
    if (digits > 0 && start[digits] == ',') {
        kind = LineKind::Key;
        key = number;
        text = std::string_view(start + digits + 1, line.size() - digits - 1);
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
