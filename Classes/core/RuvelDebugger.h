#pragma once
// The debug log and its switches. The log writes only while debug mode or test mode
// is on; debug mode is switched by the console command "showlog", which only init()
// registers, and start-up never calls it.

#include <atomic>
#include <cstdarg>
#include <string>

#include "base/Types.h"

class RuvelDebugger {
public:
    static std::atomic<bool> TCPVerification;
    static constexpr int kConsolePort = 33822;

    static bool isTestDevice();
    static bool isDebugActivated();
    static bool isTestingModeActivated();
    static bool isTestMode();
    static bool isDebugMode();

    // Registers "showlog" on the engine's console and listens on the loopback address.
    static void init();
    // The command's handler: "ON <password>" / "on <password>" switch debug mode on,
    // "OFF" / "off" switch it off; anything else changes nothing.
    static void handleShowLog(int fd, const std::string& args);
    // The console password, from the setting CONSOLE_PASSWORD; without a valid one
    // (16 letters and digits) debug mode cannot be switched on.
    static std::string consolePassword();
};

void RuvelLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void _Ruvellog(const char* format, va_list args);
void _RuvelPrinterFunc(const char* text);
void RuvelLogWithFileLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RuvelLogVec2(const engine::Vec2& point, bool asInt, bool relative);
