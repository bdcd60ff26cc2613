/*
 * Sends each text to a replaceable sink or, while that sink is empty, to the platform's own
 * output. The debug sink and the message sink share one mutex. A sender copies its sink under the
 * lock and calls the copy after releasing it, so a sink may itself send text or replace sinks
 * without deadlock. The setters hand back the previous sink, which lets a caller restore it
 * afterwards.
 */
#include "platform/debug_output.h"
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {
namespace {

std::mutex &SinkMutex() {
    static std::mutex m;
    return m;
}
TextSink &DebugSink() {
    static TextSink s;
    return s;
}
TextSink &MessageSink() {
    static TextSink s;
    return s;
}

void PlatformDebugOutput(std::string_view text) {
    // A view need not end in a zero byte, which the C calls below rely on; text holding one is cut
    // there.
    std::string copy(text);
#ifdef _WIN32
    OutputDebugStringA(copy.c_str());
#else
    if (std::getenv("EBODRIV_DEBUG") != nullptr) {
        std::fputs(copy.c_str(), stderr);
        std::fflush(stderr);
    }
#endif
}

void PlatformMessageBox(std::string_view caption, std::string_view text) {
    std::string c(caption), t(text);
#ifdef _WIN32
    MessageBoxA(nullptr, t.c_str(), c.c_str(), MB_OK);
#else
    std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
#endif
}

}  // namespace

void DebugOutput(std::string_view text) {
    TextSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = DebugSink();
    }
    if (sink)
        sink(text);
    else
        PlatformDebugOutput(text);
}

TextSink SetDebugSink(TextSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    TextSink old = std::move(DebugSink());
    DebugSink() = std::move(sink);
    return old;
}

void ShowMessageBox(std::string_view caption, std::string_view text) {
    TextSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = MessageSink();
    }
    if (!sink) {
        PlatformMessageBox(caption, text);
        return;
    }
    // "caption: text", made on the stack when it is as short as messages are.
    const size_t length = caption.size() + 2 + text.size();
    char shortLine[256];
    std::unique_ptr<char[]> longLine;
    char *line = shortLine;
    // No terminator is stored, so 256 bytes still fit: a caption of 5 and a text of 249 give 5 + 2
    // + 249.
    if (length > sizeof shortLine) {
        longLine.reset(new char[length]);
        line = longLine.get();
    }
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!caption.empty()) std::memcpy(line, caption.data(), caption.size());
    std::memcpy(line + caption.size(), ": ", 2);
    if (!text.empty()) std::memcpy(line + caption.size() + 2, text.data(), text.size());
    sink(std::string_view(line, length));
}

TextSink SetMessageBoxSink(TextSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    TextSink old = std::move(MessageSink());
    MessageSink() = std::move(sink);
    return old;
}

}  // namespace platform
