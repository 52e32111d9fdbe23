#pragma once
// Analytics: every screen logs its name when it is built, and a few buttons log a
// ("Button", label) event. Sent to the host at once, with no queue and no switch.

#include <string>

class RuvelAnalytics {
public:
    static void logScreen(const std::string& name);
    static void logAction(const std::string& category, const std::string& label);
};
