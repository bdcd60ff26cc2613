// TOASCIIFile: a small text file held in memory as a run of lines, read from
// a position that can be rewound. The header reader scans a
// header several times, as whole lines and as key lines ("number,value").
// Single-byte text (ANSI or DOS/OEM), and UTF-16 little-endian or UTF-8 with
// a byte-order mark (converted to ANSI) are understood; CR LF, LF and CR each
// end a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace EboFile {

enum class LineKind : int32_t {
    Other = 0,         // any other line, also a number without a comma
    ChannelBegin = 1,  // "#BEGINCHANNELHEADER"
    ChannelEnd = 2,    // "#ENDCHANNELHEADER"
    Key = 3,           // number, comma, value
    GlobalBegin = 4,   // "#BEGINGLOBALHEADER"
    GlobalEnd = 5,     // "#ENDGLOBALHEADER"
};

// The number of a key line as ReadKeyLine gives it: the number text starts
// with when key >= 215 and text does not start with a letter, else 0.0.
double KeyLineNumber(int32_t key, std::string_view text);

class TOASCIIFile {
public:
    // Reads the whole file at path. False when it does not exist or its status
    // cannot be read (the previous text stays), or when it cannot be opened,
    // read, converted or held in memory (no text remains).
    bool LoadText(const std::string &path);

    // The current line, zero-terminated (its line end, and those of the
    // lines before it, are marked in the text for it); null when the lines
    // have run out.
    const char *CurrentLine();
    // Steps to the next line; false when there is no current line.
    bool NextLine();
    // Copies the current line and steps on; false when there is none.
    bool ReadLine(std::string &line);
    // The current line, without copying it (the view stays valid until the
    // next LoadText), and steps on; false when there is none.
    bool TakeLine(std::string_view &line);
    void Rewind();
    // Steps to the first line from the current one on whose first character
    // is c; false (and no current line) when there is none.
    bool SkipToLineStartingWith(char c);

    // Remembers on; with on, converts the text from the OEM to the ANSI code
    // page once (a text read as UTF-16 or UTF-8 counts as converted) and rewinds.
    void SetOemMode(bool on);
    bool OemMode() const { return oemMode_; }
    bool OemConverted() const { return oemConverted_; }

    // Reads the current line as a marker or key line and steps on. For a key
    // line (kind Key) key is the leading number, text points behind the first
    // comma (into the reader's buffer, zero-terminated, valid until the next
    // LoadText), and
    // value is the number there when key >= 215 and the text does not start
    // with a letter, else 0.0. False when the lines have run out.
    bool ReadKeyLine(LineKind &kind, int32_t &key, double &value, const char *&text);
    // The same with the text behind the comma as a view to the line's end.
    bool ReadKeyLine(LineKind &kind, int32_t &key, double &value, std::string_view &text);
    // ReadKeyLine without the number, for a caller that converts only the
    // keys it needs a number of (KeyLineNumber).
    bool ReadKeyLineText(LineKind &kind, int32_t &key, std::string_view &text);

    // Recognises a section marker in a line whose first character is '#'.
    static bool ClassifyMarker(std::string_view line, LineKind &kind);

    // The whole text held: as read, but for the line ends marked so far
    // (see text_).
    std::string_view Text() const { return std::string_view(text_.get(), textLength_); }

    // Number of text bytes held (0 when no text is loaded).
    int64_t TextLength() const { return static_cast<int64_t>(textLength_); }

private:
    void Clear();

    // Makes the line that starts at offset start (or the end of the text) the
    // current one: finds where its text ends and where the next line starts.
    void Enter(size_t start);
    // Offset of the line after the line end of raw text at offset end (a
    // zero, CR or LF byte).
    size_t RawLineAfter(size_t end) const;
    // Marks the lines from marked_ on up to the line that starts at offset to
    // (or the end of the text).
    void MarkLinesUpTo(size_t to);

    // The text, followed by zero bytes: the first ends the last line when no
    // line end does, the rest make room for loads of several bytes at once.
    // A line's text ends at its line end (CR LF, CR or LF) or early at a zero
    // byte; then the rest of the line up to its line end is not read.
    // The text is read as it is, its line ends found as the reader steps;
    // only for a caller that wants a line zero-terminated (CurrentLine,
    // ReadKeyLine's text pointer) are the lines up to it marked: a line end
    // of one byte becomes a zero byte; of a CR LF, the CR becomes the zero
    // and the LF stays; the hidden rest of a line cut short by a zero byte,
    // and its line end, become LF bytes. Before marked_, every LF byte thus
    // follows the end of a line and is stepped over, so the lines need no
    // index of their own (a text of bare line ends would need eight bytes of
    // index per byte pair).
    std::unique_ptr<char[]> text_;
    size_t textLength_ = 0;
    size_t marked_ = 0;   // offset of the first line not marked
    size_t line_ = 0;     // offset of the current line's first byte
    size_t lineEnd_ = 0;  // offset of the byte that ends the current line's text
    size_t next_ = 0;     // offset of the line after the current one
    bool oemMode_ = false;
    bool oemConverted_ = false;
};

}  // namespace EboFile
