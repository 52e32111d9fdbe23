// The list of the 99 names: its texts and labels, the window that clips it, the thumb's
// mapping onto the rows, which touches reach a row, the row's bounce, and the ways out.

#include <array>
#include <string>
#include <vector>

#include "core/CustomVar.h"
#include "lessons/Scene9AsmaulHusna1.h"
#include "lessons/Scene9AsmaulHusna2.h"
#include "lessons/TopicPackFixture.h"
#include "scene/ClippingNode.h"
#include "scene/DrawNode.h"
#include "text/Label.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;
using namespace lessontest;

namespace {

using List = Scene9AsmaulHusna2;

// Checks the scrolling list by touching it at computed points and reading back row positions,
// scales, sounds and scenes. Two coordinate systems meet here: touches and the thumb are in layer
// space, while the rows live in the clipping window's space, so the fixture's helpers convert
// between them. Dragging the thumb down by one unit lifts the rows by 18, measured from a thumb
// height of 585. Tests that need a row from further down must drag first, since only touches
// inside the window reach a row. A tapped row freezes the list until its bounce is over, so later
// taps have to wait for that.
struct Row {
    const char* name;
    const char* meaning;
};

// The expected texts, kept apart from the scene's own so that a change there shows up as a
// failure. Row n is at index n - 1, and the comparison is exact, down to case, apostrophes and
// slashes. The order matters too, because the same number picks the picture and the voice.
const Row kTable[99] = {
    {"Ar Rahman", "Yang Maha Pengasih"},
    {"Ar Rahiim", "Yang Maha Penyayang"},
    {"Al Malik", "Yang Merajai/Menguasai"},
    {"Al Quddus", "Yang Maha Suci"},
    {"As Salaam", "Yang Maha Pemberi Keselamatan"},
    {"Al Mu'min", "Yang Maha Mengaruniakan"},
    {"Al Muhaimin", "Yang Maha Memelihara"},
    {"Al 'Aziiz", "Yang Maha Perkasa"},
    {"Al Jabbar", "Yang Maha Berkuasa/Memaksa"},
    {"Al Mutakabbir", "Yang Maha Mempunyai Keagungan dan Kebesaran"},
    {"Al Khaliq", "Yang Maha Pencipta"},
    {"Al Baari'", "Yang Maha Mengadakan"},
    {"Al Mushawwir", "Yang Maha Pembentuk"},
    {"Al Ghaffar", "Yang Maha Pengampun"},
    {"Al Qahhaar", "Yang Maha Perkasa"},
    {"Al Wahhaab", "Yang Maha Pemberi"},
    {"Ar Razzaaq", "Yang Maha Memberi Rezeki"},
    {"Al Fattaah", "Yang Maha Pemberi Keputusan"},
    {"Al 'Aliim", "Yang Maha Mengetahui"},
    {"Al Qaabidh", "Yang Maha Menyempitkan"},
    {"Al Baasith", "Yang Maha Melapangkan"},
    {"Al Khaafidh", "Yang Maha Merendahkan"},
    {"Ar Raafi'", "Yang Maha Meninggikan"},
    {"Al Mu'izz", "Yang Maha Memuliakan"},
    {"Al Mudzil", "Yang Maha Menghinakan"},
    {"As Samii'", "Yang Maha Mendengar"},
    {"Al Bashiir", "Yang Maha Melihat"},
    {"Al Hakam", "Yang Maha Menetapkan"},
    {"Al 'Adl", "Yang Maha Adil"},
    {"Al Lathiif", "Yang Maha Lembut"},
    {"Al Khabiir", "Yang Maha Mengetahui"},
    {"Al Haliim", "Yang Maha Penyantun"},
    {"Al 'Azhiim", "Yang Maha Agung"},
    {"Al Ghafuur", "Yang Maha Pemberi Ampun"},
    {"As Syakuur", "Yang Maha Mensyukuri"},
    {"Al 'Aliy", "Yang Maha Tinggi"},
    {"Al Kabiir", "Yang Maha Besar"},
    {"Al Hafizh", "Yang Maha Memelihara"},
    {"Al Muqiit", "Yang Maha Menjaga"},
    {"Al Hasiib", "Yang Maha Penghitung"},
    {"Al Jaliil", "Yang Maha Tinggi Lagi Mulia"},
    {"Al Kariim", "Yang Maha Dermawan/Mulia"},
    {"Ar Raqiib", "Yang Maha Mengawasi"},
    {"Al Mujiib", "Yang Maha Mengabulkan"},
    {"Al Waasi'", "Yang Maha Luas"},
    {"Al Hakiim", "Yang Maha Bijaksana"},
    {"Al Waduud", "Yang Maha Mengasihi"},
    {"Al Majiid", "Yang Maha Mulia"},
    {"Al Baa'its", "Yang Maha Menbangkitkan"},
    {"As Syahiid", "Yang Maha Menyaksikan"},
    {"Al Haqq", "Yang Maha Benar"},
    {"Al Wakiil", "Yang Maha Pelindung"},
    {"Al Qawiyyu", "Yang Maha Kuat"},
    {"Al Matiin", "Yang Maha Kokoh"},
    {"Al Waliyy", "Yang Maha Melindungi"},
    {"Al Hamiid", "Yang Maha Terpuji"},
    {"Al Muhshii", "Yang Maha Pencatat"},
    {"Al Mubdi'u", "Yang Mahah Memulai Segala Sesuatu"},
    {"Al Mu'iid", "Yang Maha Mengulang Kejadian"},
    {"Al Muhyii", "Yang Maha Pemberi Kehidupan"},
    {"Al Mumiit", "Yang Maha Mematikan"},
    {"Al Hayyu", "Yang Maha Hidup"},
    {"Al Qayyuum", "Yang Maha Berdiri Sendiri"},
    {"Al Waajid", "Yang Maha Mengadakan Sesuatu"},
    {"Al Maajid", "Yang Maha Mulia, Agung, lagi Tinggi"},
    {"Al Waahid", "Yang Maha Esa"},
    {"Al Ahad", "Yang Maha Satu"},
    {"As Shamad", "Yang Maha Dibutuhkan"},
    {"Al Qaadir", "Yang Maha Kuasa"},
    {"Al Muqtadir", "Yang Maha Menentukan"},
    {"Al Muqaddim", "Yang Maha Mendahulukan"},
    {"Al Mu'akkhir", "Yang Maha Mengakhirkan"},
    {"Al Awwal", "Yang Maha Awal"},
    {"Al Aakhir", "Yang Maha Akhir"},
    {"Az Zhaahir", "Yang Maha Zahir/Tampak"},
    {"Al Baatin", "Yang Maha Tersembunyi"},
    {"Al Waali", "Yang Maha Memerintah"},
    {"Al Muta'ali", "Yang Maha Tinggi"},
    {"Al Barru", "Yang Maha Baik"},
    {"At Tawwaabu", "Yang Maha Penerima Taubat"},
    {"Al Muntaqim", "Yang Maha Pembalas"},
    {"Al Afuww", "Yang Maha Pemaaf"},
    {"Ar Ra'uuf", "Yang Maha Pengasih lagi Lembut"},
    {"Malikul Mulki", "Yang Maha Menguasai Kerajaan"},
    {"Dzul Jalaali Wal Ikraam", "Yang Maha Memiliki Kebesaran dan Kemuliaan"},
    {"Al Muqsith", "Yang Maha Adil"},
    {"Al Jaami'", "Yang Maha Mengumpulkan"},
    {"Al Ghaniyyu", "Yang Maha Kaya"},
    {"Al Mughnii", "Yang Maha Pemberi Kekayaan"},
    {"Al Maani'u", "Yang Maha Pencegah"},
    {"Ad Dhaaru", "Yang Maha Pemberi Bahaya"},
    {"An Naafi'", "Yang Maha Pemberi Manfaat"},
    {"An Nuur", "Yang Maha Pemberi Cahaya"},
    {"Al Haadii", "Yang Maha Pemberi Petunjuk"},
    {"Al Badii'", "Yang Maha Menciptakan"},
    {"Al BaaQii", "Yang Maha Kekal"},
    {"Al Waarits", "Yang Maha Mewarisi"},
    {"Ar Rasyiid", "Yang Maha Pandai"},
    {"As Shabuur", "Yang Maha Penyabar"},
};

// Supplies the pictures and sounds the list asks for, with sizes that the touch tests depend on. A
// panel is 70 tall and rows are 75 apart, so neighbours leave a gap of 5 and a point never lies on
// two panels at rest scale. Changing the panel size would move the points that the tests expect to
// hit or miss.
TopicPack namesListPack() {
    TopicPack pack;
    pack.frames = {{"TitleAsmaulHusna.png", 560, 80},         {"PanelAsmaulHusna1.png", 640, 70},
                   {"PanelAsmaulHusna2.png", 640, 70},        {"PanelAsmaulHusnaKepala.png", 700, 50},
                   {"PanelScroll.png", 40, 80},               {"ScrollMatahari.png", 60, 60}};
    // The numbers carry no leading zero, unlike the labels: row 1 uses ArabAsmaulHusna1.png but
    // shows "01.".
    for (const std::string& name : numbered("ArabAsmaulHusna", 99, ".png")) pack.frames.push_back({name, 120, 64});
    pack.sounds = numbered("sfx/ah", 99);
    return pack;
}

// Opens the list at one fixed width and offers the row arithmetic shared by the tests. The helpers
// read the rows where they stand at the moment of the call, so a point taken before a drag no
// longer fits after it.
class NamesListTest : public TopicFixture {
protected:
    NamesListTest() : TopicFixture(1366.f, namesListPack()) {}

    // Notes the thumb's centre while it is still at its starting height. A null scene leaves the
    // point unset, so callers must assert the result before using it.
    List* open() {
        List* s = run<List>();
        if (s) thumb = centreOf(s->scrollThumb);
        return s;
    }
    // Row n's y in the window, read from each of its five nodes (NAN when they differ).
    static float rowY(const List* s, int n) {
        const auto k = static_cast<std::size_t>(n - 1);
        const float y = s->rowPanels[k]->getPositionY();
        // All five nodes must agree exactly. NAN compares unequal to everything, so a row that has
        // come apart fails the caller's check without a separate assertion.
        for (const Node* node : {static_cast<const Node*>(s->rowPictures[k]), static_cast<const Node*>(s->numberLabels[k]),
                                 static_cast<const Node*>(s->nameLabels[k]), static_cast<const Node*>(s->meaningLabels[k])})
            if (node->getPositionY() != y) return NAN;
        return y;
    }
    // Rows go down from 288 in steps of 75: row 1 rests at 288, row 5 at -12, already below the
    // window's lower edge at 0, and row 99 at 288 - 7350 = -7062.
    static float restY(int n) { return 288.f - 75.f * static_cast<float>(n - 1); }
    // The layer point whose row test meets row n's centre where it stands now.
    Vec2 onRow(const List* s, int n, float dx = 0.f) const { return {rel() + 512.f + dx, rowY(s, n) + 185.f}; }
    // Keeps just the recited names, in order, so that the stops and the button sound do not matter
    // to tests that ask which rows have spoken.
    std::vector<std::string> rowSounds() const {
        std::vector<std::string> out;
        for (const std::string& w : heardNames())
            if (w.rfind("ah", 0) == 0) out.push_back(w);
        return out;
    }

    // The thumb's centre as the scene opened, in layer coordinates. It is not updated by drags, so
    // it is a valid place to grab the thumb only until the first move.
    Vec2 thumb;
};

// Compares both the stored texts and the labels made from them, so a label filled from the wrong
// row is caught even when the texts themselves are right.
TEST_F(NamesListTest, HoldsTheNinetyNineNamesWithTheirMeaningsAndNumbers) {
    List* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(logged("Scene9AsmaulHusna2"));
    ASSERT_EQ(s->numberLabels.size(), 99u);
    ASSERT_EQ(s->nameLabels.size(), 99u);
    ASSERT_EQ(s->meaningLabels.size(), 99u);
    for (int n = 1; n <= 99; ++n) {
        SCOPED_TRACE(n);
        const auto k = static_cast<std::size_t>(n - 1);
        EXPECT_EQ(s->nameTexts[k], kTable[k].name);
        EXPECT_EQ(s->meaningTexts[k], kTable[k].meaning);
        EXPECT_EQ(s->nameLabels[k]->getString(), kTable[k].name);
        EXPECT_EQ(s->meaningLabels[k]->getString(), kTable[k].meaning);
        // Two digits and a full stop: 9 becomes "09." and 10 becomes "10.". The spot checks after
        // the loop pin the change of width with literal text, independent of this expression.
        const std::string number = (n < 10 ? "0" : "") + std::to_string(n) + ".";
        EXPECT_EQ(s->numberLabels[k]->getString(), number);
        EXPECT_EQ(List::numberText(n), number);
    }
    EXPECT_EQ(s->numberLabels[0]->getString(), "01.");
    EXPECT_EQ(s->numberLabels[8]->getString(), "09.");
    EXPECT_EQ(s->numberLabels[9]->getString(), "10.");
    EXPECT_EQ(s->numberLabels[98]->getString(), "99.");
    // Names of one meaning show the very same text.
    for (auto [a, b] : {std::pair{8, 15}, {19, 31}, {7, 38}, {36, 78}, {29, 86}}) {
        SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
        EXPECT_EQ(s->meaningLabels[static_cast<std::size_t>(a - 1)]->getString(),
                  s->meaningLabels[static_cast<std::size_t>(b - 1)]->getString());
    }
}

// Pins the geometry that the touch tests build on: the window's origin and size, the order of
// drawing, and the place of each node within a row.
TEST_F(NamesListTest, RowsStandInAWindowThatClipsThem) {
    List* s = open();
    ASSERT_NE(s, nullptr);
    auto* window = dynamic_cast<ClippingNode*>(s->rowPanels[0]->getParent());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getParent(), s);
    EXPECT_EQ(window->getLocalZOrder(), 1);
    EXPECT_EQ(window->getContentSize(), Size(850, 321));
    EXPECT_EQ(window->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // With the anchor in the middle, half of 850 by 321 comes off this position: 425 - 425 = 0
    // across and 350 - 160.5 = 189.5 up.
    EXPECT_EQ(window->getPosition(), Vec2(rel() + 425.f, 350.f));
    // Its lower-left corner, the rows' origin, at layer (rel, 189.5).
    EXPECT_EQ(window->getNodeToParentTransform().apply(Vec2::ZERO), Vec2(rel(), 189.5f));
    ASSERT_NE(window->getStencil(), nullptr);
    ASSERT_EQ(window->getStencil()->getPolygons().size(), 1u);
    const DrawNode::Polygon& stencil = window->getStencil()->getPolygons()[0];
    EXPECT_EQ(stencil.points, (std::vector<Vec2>{{0, 0}, {850, 0}, {850, 321}, {0, 321}}));
    EXPECT_EQ(stencil.fill, Color4F(1, 1, 1, 1));
    EXPECT_EQ(stencil.border, Color4F(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(stencil.borderWidth, 1.f);
    EXPECT_FLOAT_EQ(window->getStencil()->getLineWidth(), 2.f);
    // The clip is in the window's own space, the same one as the rows' positions, so a row's y can
    // be compared directly with 0 and 321.
    EXPECT_EQ(window->getClipRect(), Rect(0, 0, 850, 321));
    // The window above the layer's other content, the buttons above the window.
    EXPECT_GT(s->getChildren().size(), 2u);
    EXPECT_EQ(s->getChildren().back(), static_cast<Node*>(s->buttonMenu));
    EXPECT_EQ(s->getChildren()[s->getChildren().size() - 2], static_cast<Node*>(window));

    // Five nodes a row, row by row, each at its x; panels odd and even.
    ASSERT_EQ(window->getChildren().size(), 5u * 99u);
    for (int n = 1; n <= 99; ++n) {
        SCOPED_TRACE(n);
        const auto k = static_cast<std::size_t>(n - 1);
        const Node* row[5] = {s->rowPanels[k], s->rowPictures[k], s->numberLabels[k], s->nameLabels[k],
                              s->meaningLabels[k]};
        const float xs[5] = {512.f, 330.f, 240.f, 483.f, 692.f};
        for (std::size_t i = 0; i < 5; ++i) {
            // Row by row means child 5 * k + i: the picture of row 2 (k = 1, i = 1) is child 6.
            // Adding a node to the rows would shift this for each row after the first.
            EXPECT_EQ(window->getChildren()[5 * k + i], static_cast<const Node*>(row[i]));
            EXPECT_EQ(row[i]->getLocalZOrder(), 1);
            EXPECT_FLOAT_EQ(row[i]->getPositionX(), xs[i]);
            EXPECT_FLOAT_EQ(row[i]->getScale(), 1.f);
        }
        EXPECT_FLOAT_EQ(rowY(s, n), restY(n));
        EXPECT_EQ(h->findBySprite(n % 2 ? "PanelAsmaulHusna1.png" : "PanelAsmaulHusna2.png", window) != nullptr, true);
        EXPECT_EQ(h->findBySprite("ArabAsmaulHusna" + std::to_string(n) + ".png", window), s->rowPictures[k]);
    }
    // Searching from the panel itself ties the picture to that row, which the search through the
    // whole window does not.
    EXPECT_EQ(h->findBySprite("PanelAsmaulHusna1.png", s->rowPanels[0]), s->rowPanels[0]);
    EXPECT_EQ(h->findBySprite("PanelAsmaulHusna2.png", s->rowPanels[1]), s->rowPanels[1]);

    // The labels: one font, size and colour; number and name centred, meaning to the left.
    struct Look {
        // A reference to the scene's own vector, so a Look must not outlive the scene; here it
        // lives only for the loop.
        const std::vector<Label*>& labels;
        Size box;
        TextHAlignment h;
    };
    for (const Look& look : {Look{s->numberLabels, {50, 75}, TextHAlignment::CENTER},
                             Look{s->nameLabels, {170, 75}, TextHAlignment::CENTER},
                             Look{s->meaningLabels, {240, 75}, TextHAlignment::LEFT}}) {
        for (const Label* l : look.labels) {
            EXPECT_EQ(l->getFontFile(), "fonts/Dimbo.ttf");
            EXPECT_FLOAT_EQ(l->getFontSize(), 28.f);
            EXPECT_EQ(l->getDimensions(), look.box);
            EXPECT_EQ(l->getHorizontalAlignment(), look.h);
            EXPECT_EQ(l->getVerticalAlignment(), TextVAlignment::CENTER);
            EXPECT_EQ(l->getColor(), Color3B(69, 1, 1));
        }
    }

    EXPECT_EQ(s->scrollThumb->getPosition(), Vec2(rel() + 925.f, 590.f));
    EXPECT_EQ(s->scrollTrack->getPosition(), Vec2(rel() + 925.f, 382.f));
    EXPECT_EQ(s->listHeader->getPosition(), Vec2(rel() + 512.f, 535.f));
    EXPECT_EQ(s->title->getPosition(), Vec2(rel() + 512.f, 720.f));
    EXPECT_FALSE(s->dragging);
}

// Follows one drag through a series of heights. The steps share the scene and build on each other,
// so the thumb height expected after a refused move is the one left by the step before it.
TEST_F(NamesListTest, TheThumbMovesTheRowsAndStopsAtBothEnds) {
    List* s = open();
    ASSERT_NE(s, nullptr);
    // Held 10 above the thumb's centre: the offset is kept through the drag.
    h->touchDown(thumb + Vec2(0.f, 10.f));
    EXPECT_TRUE(s->dragging);
    // The offset is the touch height minus the thumb's centre. The scene takes it off each later
    // touch, so the thumb does not jump to the finger when it is grabbed away from its middle.
    EXPECT_FLOAT_EQ(s->dragOffsetY, 10.f);
    struct Step {
        float t;       // the height the move asks for
        float thumbY;  // where the thumb stands after it
        float row99;   // row 99's y after it
    };
    // The rows stand at rest plus 18 * (585 - t). For t = 500 that is -7062 + 1530 = -5532; for t
    // = 183 it is -7062 + 7236 = 174, while the bottom stop for row 99 is 45.
    const float rest99 = restY(99);
    const Step steps[] = {
        {585.f, 585.f, rest99},
        {500.f, 500.f, rest99 + 18.f * 85.f},
        // Up to 129 past the bottom stop as the thumb nears its foot...
        {183.f, 183.f, 174.f},
        // ...and at the stop once it would go below.
        {182.f, 183.f, 45.f},
        {100.f, 183.f, 45.f},
        {300.f, 300.f, rest99 + 18.f * 285.f},
        // Above the top the rows rest and the thumb stays.
        {600.f, 300.f, rest99},
        {586.f, 300.f, rest99},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.t);
        // Adding 10 cancels the grab offset, so the move asks for exactly step.t. The 40 to the
        // side shows that the thumb keeps its x whatever the finger does.
        h->touchMove({thumb.x + 40.f, step.t + 10.f});
        EXPECT_FLOAT_EQ(s->scrollThumb->getPositionY(), step.thumbY);
        EXPECT_FLOAT_EQ(s->scrollThumb->getPositionX(), rel() + 925.f);
        EXPECT_FLOAT_EQ(rowY(s, 99), step.row99);
        // Row 1 stays 98 spacings above row 99, so the list moves as one piece, at the stops as
        // well.
        EXPECT_FLOAT_EQ(rowY(s, 1), step.row99 + 75.f * 98.f);
        EXPECT_FLOAT_EQ(s->rowPanels[98]->getPositionX(), 512.f);
    }
    h->touchUp({thumb.x, 300.f});
    EXPECT_FALSE(s->dragging);
    // Without a drag moves do nothing.
    h->touchDown({rel() + 512.f, 100.f});
    h->touchMove({rel() + 512.f, 400.f});
    EXPECT_FLOAT_EQ(s->scrollThumb->getPositionY(), 300.f);
    EXPECT_FLOAT_EQ(rowY(s, 99), rest99);
    h->touchUp({rel() + 512.f, 400.f});
    EXPECT_TRUE(h->audio().events().empty());
}

// A row can lie under a point and still be out of reach, because the window hides it there. The
// test first proves that such rows are really under the touched points, so that the silence cannot
// come from a plain miss.
TEST_F(NamesListTest, OnlyTouchesInsideTheWindowReachARow) {
    List* s = open();
    ASSERT_NE(s, nullptr);
    // The thumb starts a drag and plays nothing.
    h->touchDown(thumb);
    EXPECT_TRUE(s->dragging);
    h->touchMove({thumb.x, 525.f});
    h->touchUp({thumb.x, 525.f});
    EXPECT_FALSE(s->frozen);
    // The drop to 525 is 60 below 585, and 18 * 60 = 1080.
    ASSERT_FLOAT_EQ(rowY(s, 1), restY(1) + 1080.f);
    // Row 15 now reaches up behind the header and row 20 down behind the sea, both
    // outside the window: taps there play nothing. So does one beside the window.
    const Vec2 header(rel() + 512.f, 535.f), sea(rel() + 512.f, 100.f);
    // Row 15 stands at 288 - 1050 + 1080 = 318, so its panel spans 283 to 353 and holds the touch
    // at 535 - 185 = 350. Row 20 stands at -57, spanning -92 to -22, and holds 100 - 185 = -85.
    // The offset of 185 is the one the row test uses, not the window's origin at 189.5.
    ASSERT_TRUE(s->rowPanels[14]->getBoundingBox().containsPoint(header - Vec2(rel(), 185.f)));
    ASSERT_TRUE(s->rowPanels[19]->getBoundingBox().containsPoint(sea - Vec2(rel(), 185.f)));
    // The third point is 900 across, past the window's width of 850.
    for (const Vec2 p : {header, sea, Vec2(rel() + 900.f, 400.f)}) h->tap(p);
    h->frames(2);
    EXPECT_TRUE(h->audio().events().empty());
    EXPECT_FALSE(s->frozen);
    // A row inside the window speaks, whichever part of it is touched.
    h->tap(onRow(s, 17, -300.f));
    EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "ah17"}));
}

// The row answers as the finger goes down, so the bounce is timed from there and not from the
// release.
TEST_F(NamesListTest, ATappedRowBouncesAsOneAndSpeaks) {
    List* s = open();
    ASSERT_NE(s, nullptr);
    // Row 5 below the window at rest; the thumb brings it in.
    h->touchDown(thumb);
    h->touchMove({thumb.x, 570.f});
    h->touchUp({thumb.x, 570.f});
    // A thumb height of 570 is 15 below 585, and 18 * 15 = 270, which brings row 5 from -12 up to
    // 258, inside the window.
    ASSERT_FLOAT_EQ(rowY(s, 5), restY(5) + 270.f);
    h->audio().clear();
    h->touchDown(onRow(s, 5));
    const double tapped = elapsed();
    EXPECT_EQ(heardNames(), (std::vector<std::string>{"stop", "ah5"}));
    EXPECT_TRUE(s->frozen);
    h->touchUp(onRow(s, 5));
    const auto k = static_cast<std::size_t>(4);
    const Node* row[5] = {s->rowPanels[k], s->rowPictures[k], s->numberLabels[k], s->nameLabels[k],
                          s->meaningLabels[k]};
    const float scales[5] = {0.8f, 1.2f, 0.9f, 1.1f, 1.f};
    for (std::size_t j = 0; j < 5; ++j) {
        // The bounce has five steps of 0.15 s, each ending at the scale listed; the extra frame
        // lets the step finish before it is read.
        runTo(tapped + 0.15 * static_cast<double>(j + 1) + kFrame);
        for (const Node* node : row) EXPECT_NEAR(node->getScale(), scales[j], 0.05f) << "step " << j + 1;
        // Index 5 is row 6, the next one down, which must not take part in its neighbour's bounce.
        EXPECT_FLOAT_EQ(s->rowPanels[5]->getScale(), 1.f);
        if (j == 2) {
            // A second tap, and the back key, during the bounce are not taken.
            h->tap(onRow(s, 5));
            h->tap(onRow(s, 6));
            h->back();
            EXPECT_EQ(rowSounds(), std::vector<std::string>{"ah5"});
            EXPECT_EQ(transition(), nullptr);
        }
    }
    // Five steps of 0.15 s make 0.75 s, and the freeze is over within two more frames. The tap on
    // row 6 that was refused during the bounce is now accepted.
    runTo(tapped + 0.75 + 2 * kFrame);
    EXPECT_FALSE(s->frozen);
    h->tap(onRow(s, 6));
    EXPECT_EQ(rowSounds(), (std::vector<std::string>{"ah5", "ah6"}));
}

// Uses the dispatcher with explicit touch ids, because several fingers are down at once. The
// freeze turns new touches away at their start, but a touch claimed earlier keeps receiving its
// moves.
TEST_F(NamesListTest, ADragGoesOnThroughABounceThatNewTouchesCannotJoin) {
    List* s = open();
    ASSERT_NE(s, nullptr);
    auto* d = Director::getInstance()->getEventDispatcher();
    d->dispatchTouchBegan(1, thumb);
    ASSERT_TRUE(s->dragging);
    // A second finger on row 2, held.
    d->dispatchTouchBegan(2, onRow(s, 2));
    ASSERT_TRUE(s->frozen);
    h->frames(10);
    // A new touch on a row or on the thumb is not claimed: no sound, no second drag.
    tapWith(3, onRow(s, 3));
    d->dispatchTouchBegan(4, thumb);
    d->dispatchTouchMoved(4, {thumb.x, 300.f});
    EXPECT_EQ(rowSounds(), std::vector<std::string>{"ah2"});
    // Touch 4 asked for a height of 300, which would have lifted the rows by 5130 had it been
    // taken.
    EXPECT_FLOAT_EQ(rowY(s, 1), restY(1));
    // The first finger still scrolls.
    d->dispatchTouchMoved(1, {thumb.x, 500.f});
    EXPECT_TRUE(s->frozen);
    EXPECT_FLOAT_EQ(s->scrollThumb->getPositionY(), 500.f);
    // From 585 to 500 is 85, times 18 gives 1530: the rows scroll even while one of them is still
    // bouncing.
    EXPECT_FLOAT_EQ(rowY(s, 1), restY(1) + 1530.f);
    // The end of any touch the list took ends the drag.
    d->dispatchTouchEnded(2, onRow(s, 2));
    // There is one drag flag for the whole list, not one for each finger, so lifting the finger on
    // row 2 also stops the first finger's scrolling, although that one is still down.
    EXPECT_FALSE(s->dragging);
    d->dispatchTouchMoved(1, {thumb.x, 400.f});
    EXPECT_FLOAT_EQ(s->scrollThumb->getPositionY(), 500.f);
    d->dispatchTouchEnded(1, {thumb.x, 400.f});
    d->dispatchTouchEnded(4, {thumb.x, 300.f});
}

// A cancelled touch never gets its end event, so without its own handling the flag would stay set
// and the next touch would go on scrolling. The rows keep the position they had reached.
TEST_F(NamesListTest, ACancelledDragEnds) {
    List* s = open();
    ASSERT_NE(s, nullptr);
    auto* d = Director::getInstance()->getEventDispatcher();
    d->dispatchTouchBegan(1, thumb);
    d->dispatchTouchMoved(1, {thumb.x, 500.f});
    d->dispatchTouchCancelled(1, {thumb.x, 500.f});
    EXPECT_FALSE(s->dragging);
    // A later touch off the thumb does not scroll.
    d->dispatchTouchBegan(2, {rel() + 100.f, 100.f});
    d->dispatchTouchMoved(2, {rel() + 100.f, 300.f});
    d->dispatchTouchEnded(2, {rel() + 100.f, 300.f});
    EXPECT_FLOAT_EQ(s->scrollThumb->getPositionY(), 500.f);
    EXPECT_FLOAT_EQ(rowY(s, 1), restY(1) + 1530.f);
}

// Runs each exit on a new scene and checks its sounds, transition, target and ad requests
// together, since Back and Mode differ in all of these.
TEST_F(NamesListTest, WaysOut) {
    struct Case {
        const char* what;
        bool mode;
        bool key;
        std::vector<std::string> sounds;
        std::string incoming;
        TransitionScene::Kind kind;
        int interstitials;  // the lesson's, and the map's own as it is built
    };
    const Case cases[] = {
        {"Back", false, false, {"stop", "touch"}, "SceneMap", TransitionScene::Kind::Fade, 2},
        {"back key", false, true, {"stop", "touch"}, "SceneMap", TransitionScene::Kind::Fade, 2},
        // The name of whatever page another topic left behind.
        {"Mode", true, false, {"stop", "ah7", "touch"}, "Scene9AsmaulHusna1", TransitionScene::Kind::SlideInFromTop,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h->audio().clear();
        host.clearCalls();
        // Set before the scene opens, to show that the list leaves it alone: on the way out by
        // Mode this 7 comes back as the voice ah7.
        CustomVar::page = 7;
        List* s = open();
        ASSERT_NE(s, nullptr);
        runTo(0.2);
        if (c.key)
            h->back();
        else
            tapOn(c.mode ? s->buttonMode : s->buttonBack);
        h->frames(1);
        EXPECT_EQ(heardNames(), c.sounds);
        ASSERT_NE(transition(), nullptr);
        EXPECT_EQ(transition()->getKind(), c.kind);
        EXPECT_EQ(incoming(), c.incoming);
        EXPECT_EQ(interstitialRequests(), c.interstitials);
        if (auto* pages = incomingAs<Scene9AsmaulHusna1>()) {
            // The pages open at their first panel even though the voice heard was that of number
            // 7.
            EXPECT_EQ(pages->pagePanels[0]->getPositionX(), centre());
        }
        // Lets the exit complete before the next case builds its scene, so that the transition
        // checked there is its own.
        finishTransition();
    }
}

}  // namespace
