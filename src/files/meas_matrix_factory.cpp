#include "files/header_reader.h"
#include "files/meas_matrix.h"
#include "files/mme_reader.h"
#include "platform/ascii.h"

#include <memory>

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
    std::string lower = platform::ToLowerAscii(path);
    ReplaceChar(lower, '/', '\\');
    size_t sep = lower.rfind('\\');
    if (sep != std::string::npos && sep >= 1) {
        directory = lower.substr(0, sep);
        name = lower.substr(sep + 1);
    } else {
        name = lower;
    }
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) extension = name.substr(dot + 1);
    return true;
}

TOMeasMatrix *CreateMeasMatrix(const std::string &path) {
    std::string directory, name, extension;
    if (!SplitFileName(path, directory, name, extension)) return nullptr;
    // Owned here until it is handed over, so that lack of memory while the
    // path is remembered does not lose it.
    std::unique_ptr<TOMeasMatrix> reader;
    if (extension == "dat") {
        reader = std::make_unique<TOEBOMatrix>();
    } else if (extension == "chn") {
        reader = std::make_unique<TOMMEMatrix>();
    }
    if (reader) reader->SetFileName(path);
    return reader.release();
}

}  // namespace EboFile
