/*
 * Checks a link or mail address, then starts the desktop's opener on it as a separate process.
 * open() and openMail() validate first and both end in launch(), which uses the installed launcher
 * or, when none is set, spawnDetached(). The default path gives the child a filtered environment,
 * so a prefix has to be hidden before the first launch that should omit it. One mutex guards the
 * launcher and the prefix list, and is held only while they are copied or changed.
 */
#include "base/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/Log.h"

// POSIX leaves this declaration to the program; no standard header has to provide it.
extern char** environ;

namespace engine::platform {

namespace {

constexpr const char* kOpener = "xdg-open";

std::mutex g_mutex;
UrlOpener::Launcher g_launcher;
std::vector<std::string> g_hiddenPrefixes;

bool hasSpaceOrControl(const std::string& text) {
    // The unsigned type matters: with a signed char, UTF-8 bytes from 0x80 up would be negative
    // and count as control characters.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return true;
    return false;
}

// Only the text is lowered, so prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The scheme for the refusal line, kept to harmless characters so a hostile link
// cannot forge log lines.
std::string schemeOf(const std::string& url) {
    std::size_t colon = url.find(':');
    // An empty result makes open() log its generic refusal. "javascript:x" yields "javascript"; a
    // colon past index 32 yields nothing.
    if (colon == std::string::npos || colon == 0 || colon > 32) return {};
    std::string scheme = url.substr(0, colon);
    for (unsigned char c : scheme)
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    return scheme;
}

// Dots may separate but not lead, trail or double: "a.b" passes, ".a", "a." and "a..b" fail.
bool mailPart(const std::string& part, bool domain) {
    if (part.empty()) return false;
    for (unsigned char c : part) {
        bool ok = std::isalnum(c) || c == '.' || c == '-' || (!domain && (c == '_' || c == '%' || c == '+'));
        if (!ok) return false;
    }
    return part.front() != '.' && part.back() != '.' && part.find("..") == std::string::npos;
}

// posix_spawnp with stdin from /dev/null; a detached thread reaps the child so it never
// lingers as a zombie.
bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // posix_spawnp takes non-const pointers but does not change the strings; they point into argv,
    // which outlives the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child's own environment, without the game's secrets.
    std::vector<std::string> environment = UrlOpener::childEnvironment();
    std::vector<char*> env;
    env.reserve(environment.size() + 1);
    for (std::string& e : environment) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        log::engine("openURL: could not start %s: %s", argv[0].c_str(), std::strerror(rc));
        return false;
    }
    // pid is captured by value because this function returns while the thread still waits. The
    // exit status is dropped, so true means started, not that a page opened.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

bool UrlOpener::isOpenable(const std::string& url) {
    std::size_t rest;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (hasSpaceOrControl(url)) return false;
    std::size_t hostEnd = url.find_first_of("/?#", rest);
    std::string authority = url.substr(rest, hostEnd == std::string::npos ? std::string::npos : hostEnd - rest);
    std::size_t at = authority.rfind('@');
    std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

bool UrlOpener::isMailAddress(const std::string& address) {
    std::size_t at = address.find('@');
    if (at == std::string::npos || address.find('@', at + 1) != std::string::npos) return false;
    return mailPart(address.substr(0, at), false) && mailPart(address.substr(at + 1), true);
}

bool UrlOpener::open(const std::string& url) {
    if (!isOpenable(url)) {
        std::string scheme = schemeOf(url);
        if (scheme.empty())
            log::engine("openURL: refused a link that is not an http or https URL");
        else
            log::engine("openURL: refused a \"%s\" link: only http and https URLs are opened", scheme.c_str());
        return false;
    }
    return launch({kOpener, url});
}

bool UrlOpener::openMail(const std::string& address) {
    if (!isMailAddress(address)) {
        log::engine("openMail: refused an address that is not a plain mail address");
        return false;
    }
    return launch({kOpener, "mailto:" + address});
}

void UrlOpener::setLauncher(Launcher launcher) {
    std::lock_guard lock(g_mutex);
    g_launcher = std::move(launcher);
}

void UrlOpener::hideFromChildren(const std::string& prefix) {
    // An empty prefix would match every variable and leave children with no environment at all.
    if (prefix.empty()) return;
    std::lock_guard lock(g_mutex);
    if (std::find(g_hiddenPrefixes.begin(), g_hiddenPrefixes.end(), prefix) == g_hiddenPrefixes.end())
        g_hiddenPrefixes.push_back(prefix);
}

std::vector<std::string> UrlOpener::childEnvironment() {
    std::vector<std::string> hidden;
    {
        std::lock_guard lock(g_mutex);
        hidden = g_hiddenPrefixes;
    }
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        // Entries have the form NAME=value, and rfind at position 0 tests only the start: the
        // prefix "APP_" hides "APP_KEY=1" but keeps "MYAPP_KEY=1".
        const bool secret = std::any_of(hidden.begin(), hidden.end(),
                                        [&](const std::string& prefix) { return entry.rfind(prefix, 0) == 0; });
        if (!secret) out.push_back(entry);
    }
    return out;
}

bool UrlOpener::launch(const std::vector<std::string>& argv) {
    Launcher launcher;
    {
        std::lock_guard lock(g_mutex);
        // Copied so that the launcher runs with the mutex free; it could otherwise not call
        // setLauncher() or childEnvironment() without deadlocking.
        launcher = g_launcher;
    }
    return launcher ? launcher(argv) : spawnDetached(argv);
}

}  // namespace engine::platform
