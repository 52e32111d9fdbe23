/*
 * Writes formatted debug messages to the platform log and the engine console while a debug switch
 * is on. The public log functions check the switch and then hand their arguments to one shared
 * formatter. The switch is an atomic flag that the console command's handler sets after a password
 * match and clears on request.
 */
#include "core/RuvelDebugger.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <cstdio>
#include <memory>
#include <new>

#include "app/Console.h"
#include "base/Log.h"
#include "core/AppSettings.h"
#include "core/GlobalVar.h"

using namespace engine;

std::atomic<bool> RuvelDebugger::TCPVerification{false};

namespace {

constexpr std::size_t kBufferSize = 16384;
constexpr std::size_t kPasswordLength = 16;

// Exactly 16 letters or digits. The loop variable is unsigned because isalnum is undefined for
// negative char values.
bool validPassword(const std::string& pw) {
    if (pw.size() != kPasswordLength) return false;
    for (unsigned char c : pw)
        if (!std::isalnum(c)) return false;
    return true;
}

// Compares without an early exit, so the time taken says nothing about the password.
bool sameText(const std::string& a, const std::string& b) {
    // The loop covers only the common length, so a length difference has to be recorded here:
    // otherwise "ON a" would equal "ON ab".
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool anyModeOn() { return RuvelDebugger::isDebugMode() || RuvelDebugger::isTestMode(); }

}  // namespace

// With this constant false, test mode stays off and debug mode depends on TCPVerification alone.
bool RuvelDebugger::isTestDevice() { return false; }
bool RuvelDebugger::isDebugActivated() { return TCPVerification.load(); }
bool RuvelDebugger::isTestingModeActivated() { return isTestDevice(); }
bool RuvelDebugger::isTestMode() { return isTestingModeActivated(); }
bool RuvelDebugger::isDebugMode() { return isTestingModeActivated() || isDebugActivated(); }

std::string RuvelDebugger::consolePassword() { return AppSettings::get("CONSOLE_PASSWORD"); }

void RuvelDebugger::handleShowLog(int, const std::string& args) {
    if (args == "OFF" || args == "off") {
        TCPVerification = false;
        return;
    }
    std::string pw = consolePassword();
    // Checked before the comparison, so an unset password cannot turn "ON " into a valid command.
    if (!validPassword(pw)) return;
    if (sameText(args, "ON " + pw) || sameText(args, "on " + pw)) TCPVerification = true;
}

void RuvelDebugger::init() {
    Console& console = Console::getInstance();
    console.addCommand({"showlog", "ON/OFF<SPACE>password", &RuvelDebugger::handleShowLog});
    console.listenOnTCP(kConsolePort);
}

// Does not look at the switch; callers do that first. Text beyond 16380 characters is cut, and
// without memory for the buffer the message is dropped.
void _Ruvellog(const char* format, va_list args) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    if (!buffer) return;
    va_list copy;
    va_copy(copy, args);
    int written = std::vsnprintf(buffer.get(), kBufferSize - 3, format, copy);
    va_end(copy);
    std::string text;
    if (written < 0)
        text = "RuvelLog: message dropped (format error)";  // an encoding error will not fix itself
    else
        text = buffer.get();
    text += '\n';
    log::androidWrite(log::Priority::Debug, "RuvelDebug :", text);
    log::console(text);
}

void RuvelLog(const char* format, ...) {
    if (!anyModeOn()) return;
    va_list args;
    va_start(args, format);
    _Ruvellog(format, args);
    va_end(args);
}

// The text goes in as an argument, so a percent sign in it is printed and not read as a format.
void _RuvelPrinterFunc(const char* text) { RuvelLog("%s", text); }

void RuvelLogWithFileLine(const char* format, ...) {
    if (!anyModeOn()) return;
    log::engine(log::Priority::Debug, "RuvelLog : %s : %d", __FILE__, 205);
    va_list args;
    va_start(args, format);
    _Ruvellog(format, args);
    va_end(args);
}

namespace {

// Truncated toward zero and held to the int range; NaN logs as 0. A plain cast of either
// is undefined.
long long logInt(float v) {
    // NaN fails both range comparisons below and would reach the cast.
    if (std::isnan(v)) return 0;
    constexpr float top = 2147483648.f;  // 2^31
    if (v >= top) return std::numeric_limits<int>::max();
    if (v <= -top) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

// With `relative`, the frame offset is taken off and named in the output instead: x 600 with an
// offset of 100 logs as "500 + GlobalVar::relativeSize.x". In int form both values are truncated
// before subtracting, in long long so that the difference fits.
void RuvelLogVec2(const Vec2& point, bool asInt, bool relative) {
    if (!anyModeOn()) return;
    const Vec2& rel = GlobalVar::relativeSize;
    if (asInt && relative)
        RuvelLog("Vec2(%lld + GlobalVar::relativeSize.x, %lld + GlobalVar::relativeSize.y)",
                 logInt(point.x) - logInt(rel.x), logInt(point.y) - logInt(rel.y));
    else if (asInt)
        RuvelLog("Vec2(%lld, %lld)", logInt(point.x), logInt(point.y));
    else if (relative)
        RuvelLog("Vec2(%ff + GlobalVar::relativeSize.x, %ff + GlobalVar::relativeSize.y)", point.x - rel.x,
                 point.y - rel.y);
    else
        RuvelLog("Vec2(%ff, %ff)", point.x, point.y);
}
