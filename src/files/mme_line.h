// The line format shared by MME channel lists and channel files.
//
// A line whose first character is a letter is a key line: characters 1 to 28
// are the key, character 29 is a separator that is never looked at (a colon
// by convention) and the rest is the value. Every other non-empty line is a
// data line. The number of a line is the text before its first comma, read
// strictly (ParseDouble): for a key line from the value as it stands, for a
// data line from its working copy (lower-cased, TABs as blanks, trimmed).
#pragma once

#include <string>
#include <string_view>

namespace EboFile {

// A key line's parts as views into the line, so that reading a list or a
// channel file's header copies only what it keeps.
struct MmeKeyParts {
    std::string_view key;    // trimmed
    std::string_view raw;    // the value as it stands: its number is read from it
    std::string_view value;  // trimmed
};

// Column of the first value character of a key line (0-based), and the width
// of the key.
constexpr size_t kMmeKeyWidth = 28;
constexpr size_t kMmeValueColumn = 29;

// The first character of line is an ASCII letter.
bool IsMmeKeyLine(std::string_view line);

// The parts of a key line (one that IsMmeKeyLine takes): the key in the key
// columns, the value from the value column on.
MmeKeyParts SplitMmeKeyLine(std::string_view line);

// The number of a key line (the first comma-separated field of its value);
// false when it has none.
bool MmeKeyNumber(const MmeKeyParts &parts, double &number);

// A data line whose working copy begins with "comments": a comment written
// as an indented line, skipped wherever it appears.
bool IsMmeCommentDataLine(std::string_view line);

// The number of a data line, straight from the line as read, without
// building its working copy (the line trimmed, lower-cased, TABs as blanks);
// the same answer as GetFieldDouble gives on that copy (a lone sign or point
// is 0.0).
bool MmeDataLineNumber(std::string_view line, double &value);

// The common data lines, read straight from the bytes of a file: from p on,
// as long as each line is a number in its usual form right at its start,
// ended right behind it with LF or CR LF before end, at most room of them.
// Their numbers (what MmeDataLineNumber gives for each line) go to values,
// next to the start of the line after the last one read; the answer is how
// many were read. The caller splits any other line off and reads it the
// general way.
size_t ReadMmeSampleLines(const char *p, const char *end, size_t room, double *values,
                          const char *&next);

}  // namespace EboFile
