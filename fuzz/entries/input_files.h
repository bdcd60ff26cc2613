// The files of one fuzz input, held in memory: an entry puts the parts of its
// input as files of one directory, and while the object lives the readers
// find them there through the platform's file reads, with no disk written or
// read. The files of the input before are gone, and the object's end frees
// them: an input that ends with every allocation of its own freed is run
// once, where libFuzzer runs an input again to look for a leak whenever it
// allocated more than it freed.
#pragma once

#include <string>
#include <string_view>

#include "platform/memory_files.h"

namespace fuzz {

class InputFiles {
public:
    InputFiles();
    ~InputFiles();
    InputFiles(const InputFiles &) = delete;
    InputFiles &operator=(const InputFiles &) = delete;

    // Puts bytes as the file name (a plain file name) of the input's
    // directory and answers its path.
    std::string Put(std::string_view name, std::string_view bytes);

    // The directory, an absolute path ending with its separator.
    static const std::string &Directory();

private:
    platform::MemoryFiles &files_;
    platform::ScopedFileProvider use_;
};

}  // namespace fuzz
