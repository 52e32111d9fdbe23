/*
 * Passes names on to the host's logging methods as C strings, the one text argument type that
 * BridgeCall::call accepts.
 */
#include "core/RuvelAnalytics.h"

#include "core/Bridge.h"
#include "core/BridgeCall.h"

void RuvelAnalytics::logScreen(const std::string& name) {
    BridgeCall::call(hostclass::kFirebase, "logScreen", name.c_str());
}

void RuvelAnalytics::logAction(const std::string& category, const std::string& label) {
    BridgeCall::call(hostclass::kFirebase, "logEvent", category.c_str(), label.c_str());
}
