#pragma once
// A text node measured with TrueType fonts. It lays the text out (lines, wrapping,
// content size) and keeps everything a renderer needs to draw it; drawing itself, and
// caching the rasterised text, belong to the renderer.
//
// A font file that is missing or unreadable falls back to DejaVu Sans (logged once per
// font name); if even that is absent, sizes come from estimated metrics.

#include <string>
#include <vector>

#include "scene/Node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    int outlineSize = 0;
};

class Label : public Node {
public:
    // `fontFile` relative to the asset root or absolute. With dimensions, the text wraps
    // at their width and the content size is exactly the dimensions.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // A positive `maxLineWidth` wraps the text at that width.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    // `fontName` may name a font file; any other name gets the system's sans font.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }

    // The glyph colour, separate from the node colour (which tints the whole node).
    void setTextColor(const Color4B& color) { _textColor = color; }
    const Color4B& getTextColor() const { return _textColor; }

    // An outline `size` units wide around the glyphs; grows the measured size by `size`
    // on each side. Zero or less turns it off.
    void enableOutline(const Color4B& color, int size);
    int getOutlineSize() const { return _config.outlineSize; }
    const Color4B& getOutlineColor() const { return _outlineColor; }

    const TTFConfig& getTTFConfig() const { return _config; }
    void setTTFConfig(const TTFConfig& config);
    float getFontSize() const { return _config.fontSize; }
    // The font as asked for (a file, or the system font's name).
    const std::string& getFontFile() const { return _config.fontFilePath; }

    // Zero on an axis: that axis follows the text.
    void setDimensions(const Size& dimensions);
    void setDimensions(float width, float height) { setDimensions(Size(width, height)); }
    const Size& getDimensions() const { return _dimensions; }
    void setMaxLineWidth(int width);
    int getMaxLineWidth() const { return _maxLineWidth; }
    void setHorizontalAlignment(TextHAlignment a) { _hAlignment = a; }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment a) { _vAlignment = a; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // True when the font asked for could not be used.
    bool usesFallbackFont() const { return _fallback; }
    // True when no font could be opened at all and sizes are estimates.
    bool usesEstimatedMetrics() const { return _fontPathUsed.empty(); }
    // The font file actually measured with (and to draw with); empty with estimates.
    const std::string& getFontPathUsed() const { return _fontPathUsed; }
    // The laid-out lines, top to bottom, after splitting on '\n' and wrapping.
    const std::vector<std::string>& getLines() const { return _lines; }
    // Distance between the tops of two lines.
    float getLineHeight() const { return _lineHeight; }

    std::string getDescription() const override { return "Label"; }

protected:
    Label();
    ~Label() override;

private:
    void initLabel(const std::string& text, const TTFConfig& config, bool systemFont, const Size& dimensions,
                   TextHAlignment h, TextVAlignment v, int maxLineWidth);
    void resolveFont();
    void layout();

    std::string _text;
    TTFConfig _config;
    bool _systemFont = false;
    Size _dimensions;
    int _maxLineWidth = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    Color4B _textColor = Color4B::WHITE;
    Color4B _outlineColor = Color4B::BLACK;

    std::string _fontPathUsed;
    bool _fallback = false;
    std::vector<std::string> _lines;
    float _lineHeight = 0.f;
};

}  // namespace engine
