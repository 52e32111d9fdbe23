#pragma once
// Opens links in the desktop's browser through its opener (xdg-open), started with an
// argument vector and never through a shell. Only absolute http and https URLs are
// opened: the links come from web pages and from downloaded lists, so anything else
// (javascript:, file:, intent:, custom schemes) is refused with a log line.

#include <functional>
#include <string>
#include <vector>

namespace engine::platform {

class UrlOpener {
public:
    // Starts a program from its argument vector; true when it started. Tests replace it
    // to record what would run.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // An http or https URL with a host, and no spaces or control characters.
    static bool isOpenable(const std::string& url);
    // A plain mail address: local part and domain of letters, digits and . _ % + -.
    static bool isMailAddress(const std::string& address);

    // The application's default URL opener.
    static bool open(const std::string& url);
    // Opens a "mailto:" link for the address in the desktop's mail handler.
    static bool openMail(const std::string& address);

    // A null launcher puts the default back: xdg-open, not waited for.
    static void setLauncher(Launcher launcher);

    // Environment variables whose names start with `prefix` (the application's own
    // settings and secrets) are left out of every program the opener starts.
    static void hideFromChildren(const std::string& prefix);
    // This process's environment less the hidden variables: what a child gets.
    static std::vector<std::string> childEnvironment();

private:
    static bool launch(const std::vector<std::string>& argv);
};

}  // namespace engine::platform
