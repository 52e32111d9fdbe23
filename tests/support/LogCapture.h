#pragma once
// The log captured for a test: from its making, what went before cleared and nothing
// echoed to stderr; at its end, the capture stopped and the echo back.

#include <string>
#include <vector>

#include "base/Log.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture() {
        engine::log::setEchoToStderr(false);
        engine::log::clearCaptured();
        engine::log::startCapture();
    }
    ~LogCapture() {
        engine::log::stopCapture();
        engine::log::clearCaptured();
        engine::log::setEchoToStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The captured lines that hold `text`.
    static std::vector<std::string> linesWith(const std::string& text) {
        std::vector<std::string> lines;
        for (const auto& e : engine::log::captured())
            if (e.text.find(text) != std::string::npos) lines.push_back(e.text);
        return lines;
    }
};

}  // namespace testsupport
