#pragma once
// Which of a page's navigations the page's should-load rule hears. The rule is for what
// the game loads and for links the user taps; a page's own doings never reach it:
//
// - the view's own loads and its goBack, and a link clicked (or a new window asked for by
//   a click): the rule decides; a new window it allows loads in this view;
// - an in-page move (#anchor) of the current page: loaded, unasked;
// - a new window asked for without a click: refused;
// - anything else (sub-frames, redirects, a script moving the page): let through for
//   now, and decided when the response comes, where WebKit says whether it is the main
//   frame's document. A sub-frame's is taken unasked; the main frame's is taken when it
//   ends a navigation the rule allowed (after a redirect, the rule is asked again for
//   where it ended), and refused otherwise.
//
// Plain logic, no WebKit: the web engine's module drives it from its signals.

#include <string>

namespace engine::platform {

class NavigationGate {
public:
    struct Action {
        std::string url;
        bool newWindow = false;
        bool linkClicked = false;
        bool userGesture = false;
        bool redirect = false;
        bool backForward = false;
    };
    enum class Verdict { AskPage, Allow, Defer, Refuse };

    // The view is about to load `url` (loadURL) or go back (goBack). A load the rule has
    // allowed already (a new window's link) is not asked about again.
    void expectLoad(const std::string& url, bool allowedAlready = false) {
        _ownLoad = url;
        _ownLoadAllowed = allowedAlready;
    }
    void expectBack() { _ownBack = true; }

    // A navigation action, on the page `current` shows now.
    Verdict onAction(const Action& a, const std::string& current) {
        if (!a.newWindow && !a.redirect && !_ownLoad.empty() && sameAddress(a.url, _ownLoad)) {
            _ownLoad.clear();
            if (!_ownLoadAllowed) return Verdict::AskPage;
            _allowedMain = a.url;
            return Verdict::Allow;
        }
        if (!a.newWindow && a.backForward && _ownBack) {
            _ownBack = false;
            return Verdict::AskPage;
        }
        if (!a.newWindow && !a.redirect && inPage(a.url, current)) return Verdict::Allow;
        if (a.userGesture && (a.linkClicked || a.newWindow)) return Verdict::AskPage;
        if (a.newWindow) return Verdict::Refuse;
        return Verdict::Defer;
    }
    // The rule allowed a navigation to `url`: its main-frame response will be taken.
    void allowed(const std::string& url) { _allowedMain = url; }

    // The main frame's response for `url`.
    Verdict onMainResponse(const std::string& url) {
        if (_allowedMain.empty()) return Verdict::Refuse;
        const bool same = sameAddress(url, _allowedMain);
        _allowedMain.clear();
        return same ? Verdict::Allow : Verdict::AskPage;
    }
    // A main-frame load ended (finished or failed): nothing allowed is pending any more.
    void loadEnded() { _allowedMain.clear(); }

    // Equal, but for a path of "/" WebKit adds to a bare host, or a fragment.
    static bool sameAddress(const std::string& a, const std::string& b) {
        return normal(a) == normal(b);
    }
    // `url` is `current` with another fragment.
    static bool inPage(const std::string& url, const std::string& current) {
        const auto hash = url.find('#');
        return hash != std::string::npos && !current.empty() &&
               normal(url) == normal(current.substr(0, current.find('#')));
    }

private:
    static std::string normal(const std::string& url) {
        std::string u = url.substr(0, url.find('#'));
        const auto scheme = u.find("://");
        if (scheme != std::string::npos && u.find('/', scheme + 3) == std::string::npos &&
            u.find('?', scheme + 3) == std::string::npos)
            u += '/';
        return u;
    }

    std::string _ownLoad;
    bool _ownLoadAllowed = false;
    bool _ownBack = false;
    std::string _allowedMain;
};

}  // namespace engine::platform
