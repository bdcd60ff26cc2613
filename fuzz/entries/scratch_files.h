// The directory of this process in which an entry writes the files of one
// input (the tests' scratch directory): made on first use below the temporary
// directory (TMPDIR), emptied before each input, removed when the process
// ends normally.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// The directory, ending with '/'.
const std::string &ScratchDirectory();

// Removes every file of the directory.
void EmptyScratchDirectory();

// Writes bytes as the file name (a plain file name) in the directory and
// answers its path.
std::string WriteScratchFile(std::string_view name, std::string_view bytes);

// A name the entries may write in the directory: a plain file name of
// letters, digits, '.', '_' and '-', neither "." nor "..", at most 64
// characters, and not a Windows device name. (The reader decides on its own
// which names it takes; this only keeps the entries' own writes harmless.)
bool IsHarmlessFileName(std::string_view name);

// Silences the message box and the debug output for the whole process, so
// that nothing blocks or floods the fuzzer's output.
void QuietPlatform();

}  // namespace fuzz
