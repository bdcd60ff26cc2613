// The subcommands of ebohost. Each command is one function and one line in
// the table of ebohost_commands.cpp: it receives the loaded, bound session
// and its own arguments, writes its report to stdout and its errors to stderr
// (through Fail), and answers the exit code.
#pragma once

#include "ebodriv.h"
#include "host_objects.h"
#include "host_session.h"
#include "text_encoding.h"

#include <span>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace ebohost {

class ApplicationModel;

// Exit codes of ebohost.
enum ExitCode {
    kExitOk = 0,
    kExitFailed = 1,  // the driver answered an error for the request
    kExitUsage = 2,   // wrong command line
    kExitLoad = 3,    // the modules could not be loaded or bound
};

struct CommandContext {
    HostSession &session;
    // The code page of the driver's texts; everything printed is UTF-8.
    const TextEncoding &encoding;
    // --json: one JSON document on stdout instead of the text report.
    bool json = false;

    const HostApi &host() const { return session.host(); }
    const DriverApi &api() const { return session.api(); }
    // A text of the driver (null taken as empty) as UTF-8.
    std::string Text(const char *text) const {
        return text != nullptr ? encoding.ToUtf8(text) : std::string();
    }
    std::string Text(const std::string &text) const { return encoding.ToUtf8(text); }
};

struct Command {
    const char *name;
    const char *arguments;  // for the usage text
    const char *summary;
    int minArgs;
    int maxArgs;
    int (*run)(CommandContext &ctx, const std::vector<std::string> &args);
    // The command writes a JSON document when --json is given.
    bool json = false;
    // Adds the command's own options to its part of the command line, when
    // it has any; the command keeps what they receive.
    void (*options)(CLI::App &command) = nullptr;
};

std::span<const Command> Commands();

// Writes "ebohost: message" to stderr and answers code.
int Fail(int code, const std::string &message);

// A driver object opened on one file: created, given the path and
// initialized; the model is loaded (mode 1) when asked for. Deleted with the
// object.
class OpenedDriver {
public:
    explicit OpenedDriver(CommandContext &ctx) : ctx_(ctx) {}
    ~OpenedDriver();
    OpenedDriver(const OpenedDriver &) = delete;
    OpenedDriver &operator=(const OpenedDriver &) = delete;

    // Answers false (after reporting on stderr) when the driver cannot be
    // created or Initialize fails; the codes stay readable either way.
    bool Open(const std::string &path, bool loadModel);

    EboDriver get() const { return driver_; }
    // IndSetParameter's code when it refused the path, else kUnwritten.
    int32_t parameter_code() const { return parameterCode_; }
    int32_t initialize_code() const { return initializeCode_; }
    int32_t model_code() const { return modelCode_; }
    const std::string &model_file() const { return modelFile_; }
    // Reads the application model the driver named in its answer to
    // IndLoadModel; false after a report.
    bool Model(ApplicationModel &model) const;

private:
    CommandContext &ctx_;
    EboDriver driver_ = nullptr;
    int32_t parameterCode_ = StatusRecord::kUnwritten;
    int32_t initializeCode_ = StatusRecord::kUnwritten;
    int32_t modelCode_ = StatusRecord::kUnwritten;
    std::string modelFile_;
};

// IndCountInstances for entity, nothing left out; the code goes to st.
int32_t CountOf(CommandContext &ctx, EboDriver d, const std::string &entity, StatusRecord &st);
// The ids of instances skip .. skip + max - 1 of entity (max > 0); the
// caller releases them with ReleaseIds.
std::vector<uintptr_t> GetIds(CommandContext &ctx, EboDriver d, const std::string &entity,
                              int32_t skip, int32_t max, StatusRecord &st);
void ReleaseIds(CommandContext &ctx, const std::vector<uintptr_t> &ids);
// The id of instance index of entity, for the caller to release; null (and
// nothing left to release) when the driver answers an error or no id, st
// holding its code.
ToInstExIdDa *InstanceAt(CommandContext &ctx, EboDriver d, const std::string &entity,
                         int32_t index, StatusRecord &st);

// The id of instance index of entity, checked as a host checks a request: an
// entity the model does not name and the driver has no instances of, or an
// index past the last instance, is reported with what exists, code then
// kExitUsage; a failing driver gives kExitFailed. Null in both cases.
ToInstExIdDa *FindInstance(CommandContext &ctx, EboDriver d, const ApplicationModel &model,
                           const std::string &entity, int32_t index, int &code);
// Checks entity the same way and answers its instance count; -1 (code set)
// after a report.
int32_t CheckedCount(CommandContext &ctx, EboDriver d, const ApplicationModel &model,
                     const std::string &entity, int &code);

// Whether attribute is one of the attributes of id (see AttributesOf); when
// not, reported with the attributes it has, code kExitUsage.
bool KnownAttribute(CommandContext &ctx, EboDriver d, const ApplicationModel &model,
                    ToInstExIdDa *id, const std::string &entity, const std::string &attribute,
                    int &code);

// text as a whole decimal number, all of it.
bool ParseInt(const std::string &text, int32_t &value);

// Commands of their own files.
int RunBrowse(CommandContext &ctx, const std::vector<std::string> &args);  // ebohost_browse.cpp
int RunShow(CommandContext &ctx, const std::vector<std::string> &args);    // ebohost_browse.cpp
// ebohost_channel_values.cpp
int RunValues(CommandContext &ctx, const std::vector<std::string> &args);
int RunChannels(CommandContext &ctx, const std::vector<std::string> &args);

// "code (meaning)" for reports.
std::string DescribeCode(int32_t code);

}  // namespace ebohost
