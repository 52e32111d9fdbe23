#pragma once
// Logging for the engine, the platform layer and the debug console. Every line goes to
// stderr (unless echo is off) and, while a capture runs, into an in-memory list that tests
// read back. With a log file, every line goes there instead and only warnings and errors
// still show on stderr. All functions are safe to call from any thread.

#include <cstddef>
#include <string>
#include <vector>

namespace engine::log {

enum class Priority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

struct Entry {
    enum class Channel { Platform, Engine, Console } channel;
    Priority priority;
    std::string tag;
    std::string text;
};

// Longest formatted line; longer text is cut at this many bytes.
inline constexpr std::size_t kMaxLineBytes = 16 * 1024;

// The platform log: "D/tag: text" on stderr, the letter chosen by priority.
void android(Priority priority, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
void androidWrite(Priority priority, const char* tag, const std::string& text);

// The engine's own log line: something failed or was refused, a warning.
void engine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// An engine line of another priority: Info for what merely happened, Debug for the
// game's debug log.
void engine(Priority priority, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The debug console's log channel.
void console(const std::string& text);

// The letter printed before a platform line ('V', 'D', 'I', 'W', 'E'; '?' otherwise).
char priorityLetter(Priority priority);

void setEchoToStderr(bool echo);
// From now on every line is written to `path` (made anew), line by line, and only
// warnings and errors are echoed. False with the file and the system's reason, and
// nothing changed, when it cannot be made.
bool setLogFile(const std::string& path, std::string& error);
// Back to stderr alone; the file is closed.
void closeLogFile();
void startCapture();
void stopCapture();
std::vector<Entry> captured();
void clearCaptured();

}  // namespace engine::log
