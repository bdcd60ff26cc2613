#include "input_files.h"

#include "platform/full_path.h"

namespace fuzz {

namespace {

// One set of files for the process, emptied for each input.
platform::MemoryFiles &EmptiedFiles() {
    static platform::MemoryFiles files;
    files.Clear();
    return files;
}

}  // namespace

InputFiles::InputFiles() : files_(EmptiedFiles()), use_(files_) {}

InputFiles::~InputFiles() { files_.Clear(); }

const std::string &InputFiles::Directory() {
    // Absolute as the readers make the paths they are given, with the
    // platform's own separator, so the names they build beside a file match;
    // from the root, so that no path of the machine (the current directory)
    // reaches the readers' answers and from them the fuzzers' inputs. Short,
    // so that the path of a file of a short name fits in a string's own
    // room: the readers make a data file's path at every open, and an
    // allocation under the sanitizers costs as much as a header line.
    static const std::string directory = [] {
        std::string d = platform::FullPathOf("/in/x");
        d.pop_back();
        return d;
    }();
    return directory;
}

std::string InputFiles::Put(std::string_view name, std::string_view bytes) {
    std::string path;
    path.reserve(Directory().size() + name.size());
    path.append(Directory()).append(name);
    files_.Put(path, bytes);
    return path;
}

}  // namespace fuzz
