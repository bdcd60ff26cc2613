// ModelFileWriter: the temporary file that holds the application model text
// for the host. One per process (TheModelFileWriter), shared by every driver
// object: the text is written by the first successful model load and the file
// is deleted when the writer ends, that is when the module is unloaded.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace model {

class ModelFileWriter {
public:
    // text: what the file is to hold.
    explicit ModelFileWriter(std::string_view text);
    ~ModelFileWriter();
    ModelFileWriter(const ModelFileWriter &) = delete;
    ModelFileWriter &operator=(const ModelFileWriter &) = delete;

    // The file's path, writing the file first if no earlier call did. A new
    // temporary file (name prefix EXP) receives the text in text mode. When
    // the file cannot be made or written completely, it is deleted again,
    // the answer is false with path empty, and the next call tries anew.
    bool EnsureWritten(std::string &path);

    // The path of the written file; empty until a write succeeded.
    std::string Path() const;

private:
    mutable std::mutex mutex_;
    std::string_view text_;
    std::string path_;
};

// The process's writer, holding the application model text.
ModelFileWriter &TheModelFileWriter();

}  // namespace model
