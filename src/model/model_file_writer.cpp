#include "model/model_file_writer.h"

#include "model/model_text.h"
#include "platform/temp_file.h"

#include <cstdio>

namespace model {

namespace {

// Writes text to a new file at path in the run-time's text mode, so that on
// Windows every line end becomes CR LF. Answers whether all of it arrived.
bool WriteTextFile(const std::string &path, std::string_view text) {
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes the buffer, so only its result says the text is stored.
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace

ModelFileWriter::ModelFileWriter(std::string_view text) : text_(text) {}

ModelFileWriter::~ModelFileWriter() {
    if (!path_.empty()) platform::RemoveFile(path_);
}

bool ModelFileWriter::EnsureWritten(std::string &path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) {
        std::string name;
        if (!platform::CreateTempFile("EXP", name)) {
            path.clear();
            return false;
        }
        if (!WriteTextFile(name, text_)) {
            platform::RemoveFile(name);
            path.clear();
            return false;
        }
        // Taken over without a copy, which could fail and leave the file
        // behind unrecorded.
        path_.swap(name);
    }
    path = path_;
    return true;
}

std::string ModelFileWriter::Path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

ModelFileWriter &TheModelFileWriter() {
    // Destroyed with the module's other static objects at unload, which
    // deletes the model file.
    static ModelFileWriter writer(ModelText());
    return writer;
}

}  // namespace model
