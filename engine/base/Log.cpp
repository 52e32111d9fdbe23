/*
 * Turns each log call into one line of text and hands it to stderr, a log file and an in-memory
 * list, as the current switches say. The printf-style entry points format their arguments first,
 * then join the plain-string ones in emit(), which alone decides where a line goes. The switches,
 * the file handle and the captured list share one state behind one mutex, so a change applies from
 * the next line emitted.
 */
#include "base/Log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine::log {
namespace {

struct State {
    std::mutex mutex;
    bool echo = true;
    bool capturing = false;
    std::vector<Entry> entries;
    std::FILE* file = nullptr;
};

State& state() {
    // Leaked on purpose: static destructors that run at exit may still log.
    static State* s = new State;
    return *s;
}

constexpr const char* kFormatError = "log: format error";

// Formats into a bounded buffer; a formatting failure yields the fixed error line.
std::string formatBounded(const char* fmt, va_list args) {
    if (!fmt) return kFormatError;
    char buffer[kMaxLineBytes + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    if (n < 0) return kFormatError;
    std::size_t len = static_cast<std::size_t>(n);
    // vsnprintf returns the length the whole text needed, not what it stored: a 20000-byte message
    // gives 20000 while the buffer holds 16384. Without this cap the string would be built from
    // bytes past the buffer.
    if (len > kMaxLineBytes) len = kMaxLineBytes;
    return std::string(buffer, len);
}

void emit(Entry::Channel channel, Priority priority, const char* tag, std::string text) {
    State& s = state();
    std::string tagText = tag ? tag : "";
    // Text from androidWrite() and console() has not passed through formatBounded(), so the limit
    // is applied here too. The prefix and newline come on top of it.
    if (text.size() > kMaxLineBytes) text.resize(kMaxLineBytes);
    std::lock_guard lock(s.mutex);
    // With a file open, Info goes to the file alone and Warn to both. With echo off not even an
    // Error reaches stderr.
    const bool toStderr = s.echo && (!s.file || priority >= Priority::Warn);
    if (toStderr || s.file) {
        // One fputs per line under the lock, so lines from different threads never interleave.
        std::string line;
        if (channel == Entry::Channel::Platform) {
            line.push_back(priorityLetter(priority));
            line += '/';
            line += tagText;
            line += ": ";
        } else if (channel == Entry::Channel::Console) {
            line = "console: ";
        }
        line += text;
        line += '\n';
        if (toStderr) std::fputs(line.c_str(), stderr);
        if (s.file) std::fputs(line.c_str(), s.file);
    }
    // Capture ignores echo and file, and keeps the text without prefix or newline. The strings are
    // moved only now because the line above was built from them.
    if (s.capturing) s.entries.push_back(Entry{channel, priority, std::move(tagText), std::move(text)});
}

}  // namespace

char priorityLetter(Priority priority) {
    switch (priority) {
        case Priority::Verbose: return 'V';
        case Priority::Debug: return 'D';
        case Priority::Info: return 'I';
        case Priority::Warn: return 'W';
        case Priority::Error: return 'E';
    }
    return '?';
}

void android(Priority priority, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatBounded(fmt, args);
    va_end(args);
    emit(Entry::Channel::Platform, priority, tag, std::move(text));
}

void androidWrite(Priority priority, const char* tag, const std::string& text) {
    emit(Entry::Channel::Platform, priority, tag, text);
}

void engine(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatBounded(fmt, args);
    va_end(args);
    emit(Entry::Channel::Engine, Priority::Warn, "engine", std::move(text));
}

void engine(Priority priority, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = formatBounded(fmt, args);
    va_end(args);
    emit(Entry::Channel::Engine, priority, "engine", std::move(text));
}

void console(const std::string& text) {
    emit(Entry::Channel::Console, Priority::Info, "console", text);
}

void setEchoToStderr(bool echo) {
    std::lock_guard lock(state().mutex);
    state().echo = echo;
}

bool setLogFile(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write the log file " + path + ": " + std::strerror(errno);
        return false;
    }
    // Each line as it is written: a run that is killed still leaves its log.
    std::setvbuf(file, nullptr, _IOLBF, 0);
    // The new file is already open here, so a failed open leaves the earlier log in use. Swapping
    // under the lock keeps emit() from writing to a closed handle.
    std::lock_guard lock(state().mutex);
    if (state().file) std::fclose(state().file);
    state().file = file;
    return true;
}

void closeLogFile() {
    std::lock_guard lock(state().mutex);
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}

void startCapture() {
    std::lock_guard lock(state().mutex);
    // Entries from an earlier capture stay; only clearCaptured() empties the list.
    state().capturing = true;
}

void stopCapture() {
    std::lock_guard lock(state().mutex);
    state().capturing = false;
}

std::vector<Entry> captured() {
    std::lock_guard lock(state().mutex);
    return state().entries;
}

void clearCaptured() {
    std::lock_guard lock(state().mutex);
    state().entries.clear();
}

}  // namespace engine::log
