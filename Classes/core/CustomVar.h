#pragma once
// The stored interface language and the page a topic's first scene hands to its second.

class CustomVar {
public:
    // Key of the interface language in the key-value store.
    static const char* const VAR_LANGUAGE;
    static int page;

    // 0 Indonesian, 1 English (the default).
    static int getLanguage();
    static void setLanguage(int language);
};
