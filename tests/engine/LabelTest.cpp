/*
 * Measures labels with a real font and checks size, line breaking, outline, font lookup and
 * colours. The fixture copies the system's DejaVu Sans into a scoped asset root as fonts/main.ttf.
 * Expected sizes come from other labels, mostly through sizeOf, so the tests hold whatever the
 * exact glyph widths are. Log capture is on during each test because the number of lines logged
 * for a bad font is part of what is checked. Where the system font is not installed, the tests are
 * skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/Log.h"
#include "support/FixturePack.h"
#include "text/Label.h"

using namespace engine;

namespace {

// Both the source of fonts/main.ttf and the path expected when a label falls back.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Counts log entries, not occurrences: an entry that holds the needle twice counts once.
std::size_t loggedLinesContaining(const std::string& needle) {
    std::size_t n = 0;
    for (const auto& e : log::captured())
        if (e.text.find(needle) != std::string::npos) ++n;
    return n;
}

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown is still
        // called.
        if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "needs fonts-dejavu-core";
        // A real font under the asset root, so relative names resolve as in the game.
        std::filesystem::create_directories(assets.root() + "fonts");
        // copy_file throws when the target exists, so each test needs an asset root without an
        // earlier copy.
        std::filesystem::copy_file(kDejaVu, assets.root() + "fonts/main.ttf");
        log::startCapture();
        log::clearCaptured();
    }
    void TearDown() override { log::stopCapture(); }

    // Relative names are appended to root() without a separator, so root() has to end in one.
    testsupport::ScopedAssets assets;
};

// The natural size of a text, with no box and no outline, used as the yardstick in the tests
// below. It needs the font that SetUp puts in place.
Size sizeOf(const std::string& text, float fontSize = 24) {
    return Label::createWithTTF(text, "fonts/main.ttf", fontSize)->getContentSize();
}

}  // namespace

TEST_F(LabelTest, MeasuresTheTextWithoutDimensions) {
    Label* one = Label::createWithTTF("Belajar", "fonts/main.ttf", 24);
    EXPECT_FALSE(one->usesFallbackFont());
    EXPECT_EQ(one->getFontPathUsed(), assets.root() + "fonts/main.ttf");
    EXPECT_EQ(one->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(one->getDescription(), "Label");
    const Size single = one->getContentSize();
    EXPECT_GT(single.width, 0.f);
    EXPECT_GE(single.height, 24.f);
    // One line is exactly one line height, which is why n lines can be expected at n times this
    // height with no gap added.
    EXPECT_EQ(single.height, one->getLineHeight());

    // Lines stack; the widest sets the width.
    EXPECT_EQ(sizeOf("Belajar\nBelajar\nBel"), Size(single.width, 3 * single.height));
    EXPECT_EQ(sizeOf("Bel\nBelajar").width, single.width);
    EXPECT_GT(sizeOf("Belajar membaca").width, single.width);
    EXPECT_GT(sizeOf("Belajar", 48).height, single.height);
    // Empty text has no height either, not the height of one empty line.
    EXPECT_EQ(sizeOf(""), Size::ZERO);

    // The size is read right after setString, with no frame between, so the new text has to be
    // measured by then.
    one->setString("Bel\nBelajar");
    EXPECT_EQ(one->getContentSize(), Size(single.width, 2 * single.height));
    EXPECT_EQ(one->getLines(), (std::vector<std::string>{"Bel", "Belajar"}));
}

TEST_F(LabelTest, DimensionsFixTheSizeAndWrapTheText) {
    const Size word = sizeOf("satu");
    const float width = sizeOf("satu dua").width + 1;  // room for two words, not three
    Label* boxed = Label::createWithTTF("satu dua satu dua satu", "fonts/main.ttf", 24, Size(width, 200),
                                        TextHAlignment::CENTER, TextVAlignment::BOTTOM);
    EXPECT_EQ(boxed->getContentSize(), Size(width, 200));
    EXPECT_EQ(boxed->getLines(), (std::vector<std::string>{"satu dua", "satu dua", "satu"}));
    EXPECT_EQ(boxed->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(boxed->getVerticalAlignment(), TextVAlignment::BOTTOM);

    // Only a width: the height follows the wrapped lines.
    boxed->setDimensions(width, 0);
    // The width stays that of the box even though the lines are narrower.
    EXPECT_EQ(boxed->getContentSize(), Size(width, 3 * word.height));

    // Zero dimensions switch wrapping off, so all five words return to one line with its natural
    // size.
    boxed->setDimensions(Size::ZERO);
    EXPECT_EQ(boxed->getLines().size(), 1u);
    EXPECT_EQ(boxed->getContentSize(), sizeOf("satu dua satu dua satu"));

    // A word wider than the box keeps a line to itself rather than vanishing.
    boxed->setDimensions(word.width / 2, 100);
    // Five lines of 24 or more need at least 120, above the box height of 100, and getLines still
    // returns them all.
    EXPECT_EQ(boxed->getLines(), (std::vector<std::string>{"satu", "dua", "satu", "dua", "satu"}));

    TTFConfig config;
    config.fontFilePath = "fonts/main.ttf";
    config.fontSize = 24;
    Label* wrapped = Label::createWithTTF(config, "satu dua satu", TextHAlignment::RIGHT, static_cast<int>(width));
    EXPECT_EQ(wrapped->getLines(), (std::vector<std::string>{"satu dua", "satu"}));
    // The last argument of this overload only limits the line width. The label is as wide as its
    // widest line, not as wide as the limit, unlike after setDimensions(width, 0).
    EXPECT_EQ(wrapped->getContentSize(), Size(sizeOf("satu dua").width, 2 * word.height));
}

TEST_F(LabelTest, OutlineGrowsTheMeasuredSizeOnEachSide) {
    const Size plain = sizeOf("Ayo");
    Label* label = Label::createWithTTF("Ayo", "fonts/main.ttf", 24);
    label->enableOutline(Color4B(1, 2, 3, 255), 3);
    // An outline of 3 adds 3 on the left and right and 3 at top and bottom, so 6 each way.
    EXPECT_EQ(label->getContentSize(), Size(plain.width + 6, plain.height + 6));
    EXPECT_EQ(label->getOutlineSize(), 3);
    EXPECT_EQ(label->getOutlineColor(), Color4B(1, 2, 3, 255));
    EXPECT_EQ(label->getTTFConfig().outlineSize, 3);

    TTFConfig config = label->getTTFConfig();
    // The same rule when the outline comes in through the config: 1 on each side makes 2.
    config.outlineSize = 1;
    Label* viaConfig = Label::createWithTTF(config, "Ayo");
    EXPECT_EQ(viaConfig->getContentSize(), Size(plain.width + 2, plain.height + 2));

    // Fixed dimensions stay exact.
    label->setDimensions(100, 50);
    EXPECT_EQ(label->getContentSize(), Size(100, 50));
    label->setDimensions(Size::ZERO);
    // An outline of 0 removes it, and the label is back at its plain size.
    label->enableOutline(Color4B::BLACK, 0);
    EXPECT_EQ(label->getContentSize(), plain);
}

TEST_F(LabelTest, UnusableFontFallsBackToDejaVuAndLogsOncePerName) {
    // This file exists but can't be parsed, while missing.ttf can't be found at all. The temporary
    // stream closes at the end of the statement, so the text is on disk before a label tries to
    // load it.
    std::ofstream(assets.root() + "fonts/broken.ttf") << "not a font";
    // main.ttf is a copy of the fallback font, so a label that falls back must measure exactly the
    // same.
    const Size reference = sizeOf("Halo");
    for (const char* name : {"fonts/missing.ttf", "fonts/broken.ttf"}) {
        SCOPED_TRACE(name);
        log::clearCaptured();
        Label* a = Label::createWithTTF("Halo", name, 24);
        // The second label uses the same bad name and must not log it again.
        Label* b = Label::createWithTTF("Halo", name, 24);
        EXPECT_TRUE(a->usesFallbackFont());
        EXPECT_FALSE(a->usesEstimatedMetrics());
        EXPECT_EQ(a->getFontPathUsed(), kDejaVu);
        EXPECT_EQ(a->getFontFile(), name);  // as asked for
        EXPECT_EQ(a->getContentSize(), reference);
        EXPECT_EQ(b->getContentSize(), reference);
        // The log was cleared at the start of this round, so the count covers just these two
        // labels.
        EXPECT_EQ(loggedLinesContaining(name), 1u);
    }

    // Switching to a usable font leaves the fallback.
    Label* label = Label::createWithTTF("Halo", "fonts/missing.ttf", 24);
    TTFConfig config;
    config.fontFilePath = "fonts/main.ttf";
    config.fontSize = 24;
    label->setTTFConfig(config);
    EXPECT_FALSE(label->usesFallbackFont());
    EXPECT_EQ(label->getFontPathUsed(), assets.root() + "fonts/main.ttf");
}

TEST_F(LabelTest, SystemFontNamesGetTheSystemSans) {
    Label* label = Label::createWithSystemFont("Halo", "Arial", 24);
    // A name that is no file gets the same DejaVu file as a fallback would, but this is the normal
    // result for a system font: no flag is set and nothing is logged.
    EXPECT_FALSE(label->usesFallbackFont());
    EXPECT_EQ(label->getFontPathUsed(), kDejaVu);
    EXPECT_EQ(label->getFontFile(), "Arial");
    EXPECT_EQ(label->getFontSize(), 24.f);
    EXPECT_EQ(loggedLinesContaining("Arial"), 0u);

    // A name that does resolve under the asset root is loaded as that file.
    Label* byFile = Label::createWithSystemFont("Halo", "fonts/main.ttf", 24);
    EXPECT_EQ(byFile->getFontPathUsed(), assets.root() + "fonts/main.ttf");
}

TEST_F(LabelTest, TextColourIsKeptApartFromTheNodeColour) {
    Label* label = Label::createWithTTF("Warna", "fonts/main.ttf", 20);
    label->setTextColor(Color4B(200, 100, 50, 128));
    // Set after the text colour, so a setColor that overwrote it would show in the next check.
    label->setColor(Color3B(10, 20, 30));
    EXPECT_EQ(label->getTextColor(), Color4B(200, 100, 50, 128));
    EXPECT_EQ(label->getColor(), Color3B(10, 20, 30));
}
