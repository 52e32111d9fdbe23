/*
 * Turns text, a font request and optional size limits into lines, a line height and a content
 * size. resolveFont() chooses the file to measure with and stores it in _fontPathUsed; layout()
 * then fetches that font from a process-wide store, splits and wraps the text and sets the node's
 * size. A change of font or point size has to run resolveFont() before layout(), while a change of
 * text, outline or limits needs layout() alone. With no usable font, an empty _fontPathUsed makes
 * the same layout run on estimates.
 */
#include "text/Label.h"

#include "base/MissingAssets.h"
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace engine {

namespace {

// Where Debian's fonts-dejavu-core puts it, and where other layouts do.
constexpr const char* kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans.ttf",
};

// Without any font: an average glyph is about this wide, a line this tall, per point.
constexpr float kEstimatedAdvance = 0.6f;
constexpr float kEstimatedLineHeight = 1.2f;

// The error_code overload keeps a failed lookup from throwing; it counts as "not a file", and so
// does a directory.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Open fonts per (file, point size), for the life of the process. Only the main thread
// lays out text.
class FontStore {
public:
    static FontStore& instance() {
        static FontStore store;
        return store;
    }

    // Null when the file cannot be opened as a font (remembered, not retried).
    TTF_Font* open(const std::string& path, int pointSize) {
        if (!ready()) return nullptr;
        // The size is part of the key because a TTF_Font is opened at one size: the same file at
        // 12 and 24 gives two entries.
        auto key = std::make_pair(path, pointSize);
        auto it = _fonts.find(key);
        if (it != _fonts.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(path.c_str(), pointSize);
        // The map owns the font and the destructor closes it, so callers borrow the pointer and
        // must not close it.
        _fonts.emplace(std::move(key), font);
        return font;
    }

    // Searches once and keeps an empty result too. A path returned here is known to exist, not to
    // open as a font, so the caller still has to check open().
    const std::string& fallbackPath() {
        if (!_fallbackSearched) {
            _fallbackSearched = true;
            for (const char* candidate : kFallbackFonts)
                if (isRegularFile(candidate)) {
                    _fallback = candidate;
                    break;
                }
        }
        return _fallback;
    }

    // True the first time a name is reported.
    bool firstReport(const std::string& name) { return _reported.insert(name).second; }

    FontStore(const FontStore&) = delete;
    FontStore& operator=(const FontStore&) = delete;

private:
    FontStore() = default;
    ~FontStore() {
        // Fonts have to be closed before TTF_Quit(); null entries are files that failed to open.
        for (auto& [key, font] : _fonts)
            if (font) TTF_CloseFont(font);
        if (_initialised) TTF_Quit();
    }

    // TTF_Init() is tried once. After a failure open() keeps returning null, and labels estimate
    // their sizes.
    bool ready() {
        if (!_initTried) {
            _initTried = true;
            _initialised = TTF_Init() == 0;
            if (!_initialised) log::engine("Label: TTF_Init failed: %s", TTF_GetError());
        }
        return _initialised;
    }

    bool _initTried = false;
    bool _initialised = false;
    std::map<std::pair<std::string, int>, TTF_Font*> _fonts;
    bool _fallbackSearched = false;
    std::string _fallback;
    std::set<std::string> _reported;
};

// Rounds to a whole size from 1 to 4096: 12.5 gives 13, while 0.4, NaN and infinity give 1.
// Capping before lround() keeps the result within int.
int pointSizeOf(float fontSize) {
    if (!std::isfinite(fontSize) || fontSize < 1.f) return 1;
    return static_cast<int>(std::lround(std::min(fontSize, 4096.f)));
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts
// once.
std::size_t codePoints(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Measures one line with the font, or by estimate without one.
struct Measurer {
    TTF_Font* font = nullptr;
    float fontSize = 12.f;

    // A font that fails to measure the line falls through to the estimate: 4 code points at size
    // 12 give 4 * 12 * 0.6 = 28.8, rounded up to 29.
    float width(const std::string& line) const {
        if (line.empty()) return 0.f;
        if (font) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) return static_cast<float>(w);
        }
        return std::ceil(static_cast<float>(codePoints(line)) * fontSize * kEstimatedAdvance);
    }
    float lineHeight() const {
        // The larger of the two keeps lines from overlapping when a font's line skip is less than
        // its height.
        if (font) return static_cast<float>(std::max(TTF_FontLineSkip(font), TTF_FontHeight(font)));
        return std::ceil(fontSize * kEstimatedLineHeight);
    }
};

// Empty pieces are kept, so "a\n\nb" keeps its blank line. The result has at least one piece even
// for empty text, which wrapInto() relies on when it calls words.front().
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Greedy word wrap on spaces; a word wider than the limit keeps a line to itself.
void wrapInto(const std::string& paragraph, float limit, const Measurer& m, std::vector<std::string>& out) {
    // A limit of zero means no wrapping. An empty paragraph measures 0 and passes through here as
    // a blank line.
    if (limit <= 0.f || m.width(paragraph) <= limit) {
        out.push_back(paragraph);
        return;
    }
    std::vector<std::string> words = split(paragraph, ' ');
    std::string line = words.front();
    // With room for five equal-width characters, "aa bb cc" grows to "aa bb", fails with "cc"
    // added, and becomes "aa bb" and "cc". The space at the break is dropped.
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string candidate = line + ' ' + words[i];
        if (m.width(candidate) <= limit) {
            line = std::move(candidate);
        } else {
            out.push_back(std::move(line));
            line = words[i];
        }
    }
    out.push_back(std::move(line));
}

}  // namespace

Label::Label() = default;
Label::~Label() = default;

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    TTFConfig config;
    config.fontFilePath = fontFile;
    config.fontSize = fontSize;
    auto* label = new Label();
    label->initLabel(text, config, false, dimensions, hAlignment, vAlignment, 0);
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    auto* label = new Label();
    label->initLabel(text, config, false, Size::ZERO, hAlignment, TextVAlignment::TOP, maxLineWidth);
    label->autorelease();
    return label;
}

// The name is still tried as a file first; the system flag matters in resolveFont() when that
// fails.
Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    TTFConfig config;
    config.fontFilePath = fontName;
    config.fontSize = fontSize;
    auto* label = new Label();
    label->initLabel(text, config, true, dimensions, hAlignment, vAlignment, 0);
    label->autorelease();
    return label;
}

// Shared by the factories. The fields must be set before the last two calls, which read them.
void Label::initLabel(const std::string& text, const TTFConfig& config, bool systemFont, const Size& dimensions,
                      TextHAlignment h, TextVAlignment v, int maxLineWidth) {
    init();
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _text = text;
    _config = config;
    _config.outlineSize = std::max(0, _config.outlineSize);
    _systemFont = systemFont;
    _dimensions = dimensions;
    _hAlignment = h;
    _vAlignment = v;
    _maxLineWidth = std::max(0, maxLineWidth);
    resolveFont();
    layout();
}

void Label::resolveFont() {
    FontStore& store = FontStore::instance();
    const int pointSize = pointSizeOf(_config.fontSize);
    const std::string& asked = _config.fontFilePath;
    std::string full = FileUtils::getInstance().fullPathForFilename(asked);

    // Opening the file proves it is a font, and also caches it at the size layout() will ask for.
    if (isRegularFile(full) && store.open(full, pointSize)) {
        _fontPathUsed = full;
        _fallback = false;
        return;
    }
    // A system font name that is not a file means "the system's sans": not a fallback.
    _fallback = !_systemFont || isRegularFile(full);
    if (!_systemFont) MissingAssets::note(MissingAssets::Kind::Font, asked);
    const std::string& fallback = store.fallbackPath();
    if (!fallback.empty() && store.open(fallback, pointSize)) {
        _fontPathUsed = fallback;
        if (_fallback && store.firstReport(asked))
            log::engine("Label: font '%s' is missing or unreadable; using %s", asked.c_str(), fallback.c_str());
        return;
    }
    // The empty path tells layout() and usesEstimatedMetrics() that there is no font. From here
    // even a system font name counts as a fallback.
    _fontPathUsed.clear();
    _fallback = true;
    if (store.firstReport(asked))
        log::engine("Label: font '%s' unavailable and no fallback font found; estimating text size", asked.c_str());
}

void Label::layout() {
    Measurer m;
    // Keeps the estimates above zero when the configured size is zero, negative or NaN.
    m.fontSize = _config.fontSize > 0.f ? _config.fontSize : 1.f;
    if (!_fontPathUsed.empty()) m.font = FontStore::instance().open(_fontPathUsed, pointSizeOf(_config.fontSize));
    _lineHeight = m.lineHeight();

    const float outline = static_cast<float>(_config.outlineSize);
    // The width from the dimensions wins over the maximum line width; with neither set, only '\n'
    // breaks lines.
    float wrapWidth = _dimensions.width > 0.f ? _dimensions.width : static_cast<float>(_maxLineWidth);
    // The outline takes room on both sides: 200 with an outline of 3 leaves 194 for glyphs. The
    // floor of 1 matters because wrapInto() reads 0 as "don't wrap".
    if (wrapWidth > 0.f) wrapWidth = std::max(1.f, wrapWidth - 2.f * outline);

    _lines.clear();
    if (!_text.empty())
        for (const std::string& paragraph : split(_text, '\n')) wrapInto(paragraph, wrapWidth, m, _lines);

    Size measured;
    if (!_lines.empty()) {
        float widest = 0.f;
        for (const std::string& line : _lines) widest = std::max(widest, m.width(line));
        // Two lines of height 15, the widest 80, with an outline of 2 measure 84 by 34.
        measured = Size(widest + 2.f * outline, _lineHeight * static_cast<float>(_lines.size()) + 2.f * outline);
    }
    // Each axis is decided on its own: dimensions of (200, 0) fix the width at 200 and let the
    // height follow the lines.
    setContentSize(Size(_dimensions.width > 0.f ? _dimensions.width : measured.width,
                        _dimensions.height > 0.f ? _dimensions.height : measured.height));
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    layout();
}

void Label::enableOutline(const Color4B& color, int size) {
    // Stored before the early return, since a new colour at the same size needs no layout.
    _outlineColor = color;
    int outline = std::max(0, size);
    if (outline == _config.outlineSize) return;
    _config.outlineSize = outline;
    layout();
}

// Replaces the whole font request, and a label made with a system font becomes a file-based one:
// if the new file can't be used, that now counts as a fallback.
void Label::setTTFConfig(const TTFConfig& config) {
    _config = config;
    _config.outlineSize = std::max(0, _config.outlineSize);
    _systemFont = false;
    resolveFont();
    layout();
}

void Label::setDimensions(const Size& dimensions) {
    if (dimensions == _dimensions) return;
    _dimensions = dimensions;
    layout();
}

void Label::setMaxLineWidth(int width) {
    // Clamped before comparing, so -5 on a label without a limit changes nothing.
    width = std::max(0, width);
    if (width == _maxLineWidth) return;
    _maxLineWidth = width;
    layout();
}

}  // namespace engine
