/*
 * Picks the measurement reader for a path by its extension, dat giving a TOEBOMatrix and chn a
 * TOMMEMatrix; an empty path or another extension gives null.
 */
#include <memory>

#include "files/file_path.h"
#include "files/header_reader.h"
#include "files/meas_matrix.h"
#include "files/mme_reader.h"
#include "platform/ascii.h"

namespace EboFile {

void ReplaceChar(std::string &text, char from, char to) {
    for (char &c : text)
        if (c == from) c = to;
}

bool SplitFileName(const std::string &path, std::string &directory, std::string &name,
                   std::string &extension) {
    directory.clear();
    name.clear();
    extension.clear();
    if (path.empty()) return false;
    // Lower-casing here lets CRASH.CHN match "chn" in CreateMeasMatrix.
    std::string lower = platform::ToLowerAscii(path);
    ReplaceChar(lower, '/', '\\');
    // A path whose only separator leads it has no directory: its name is
    // the whole path.
    const std::string folder = DirectoryOf(lower);
    if (folder.size() >= 2) {
        directory = folder.substr(0, folder.size() - 1);
        name = FileNameOf(lower);
    } else {
        name = lower;
    }
    // The last dot counts: crash.v2.chn gives chn, and a name without a dot leaves the extension
    // empty.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) extension = name.substr(dot + 1);
    return true;
}

std::unique_ptr<TOMeasMatrix> CreateMeasMatrix(const std::string &path) {
    std::string directory, name, extension;
    if (!SplitFileName(path, directory, name, extension)) return nullptr;
    std::unique_ptr<TOMeasMatrix> reader;
    if (extension == "dat") {
        reader = std::make_unique<TOEBOMatrix>();
    } else if (extension == "chn") {
        reader = std::make_unique<TOMMEMatrix>();
    }
    // The reader gets the path in its original spelling. For a missing file a TOMMEMatrix is still
    // returned, but its path stays empty and its LoadFile answers false.
    if (reader) reader->SetFileName(path);
    return reader;
}

}  // namespace EboFile
