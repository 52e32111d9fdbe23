/*
 * Builds a scrolling list of 99 rows inside a clipping window and answers taps and drags on it.
 * Setup copies the static names and meanings into the scene's strings, creates five nodes per row
 * at a fixed x, then gives them their heights in one pass, the same pass that later does the
 * scrolling. A drag on the thumb becomes one offset for the whole list; a tap inside the window is
 * turned into the window's space and matched against the row panels. The row containers run in
 * parallel, so index k means row k + 1 in each of them.
 */
#include "lessons/Scene9AsmaulHusna2.h"

#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "lessons/Scene9AsmaulHusna1.h"
#include "scene/ActionInstant.h"
#include "scene/ClippingNode.h"
#include "scene/DrawNode.h"
#include "scene/Scene.h"
#include "scene/Touch.h"
#include "sprites/Sprite.h"
#include "text/Label.h"

using namespace engine;

namespace {

using List = Scene9AsmaulHusna2;

const LessonScene::Lesson kLesson{
    // The title stands among the list's own nodes, so the list adds it.
    .name = "Scene9AsmaulHusna2",
    .title = {nullptr, {}},
    // Mode says the name of the page CustomVar::page holds, whoever left it there.
    .exits = {{List::kToMap}, {List::kToPages, &Scene9AsmaulHusna1::scene, LessonScene::effect("sfx/ah%d")}},
};

const LessonScene::Picture kTitle = {"TitleAsmaulHusna.png", {512.f, 720.f}};

constexpr const char* kFont = "fonts/Dimbo.ttf";
constexpr float kFontSize = 28.f;
const Color3B kTextColor(69, 1, 1);
// Equal to kRowStep, so the text boxes of neighbouring rows meet without overlapping. Change the
// two together.
constexpr float kRowHeight = 75.f;

// The window's centre on the layer (design x), with the rows' x inside it.
constexpr float kWindowX = 425.f;
constexpr float kWindowY = 350.f;
constexpr float kPanelX = 512.f;
// These are centres, so they depend on the label widths in addRow: the number spans 215 to 265,
// the name 398 to 568 and the meaning 572 to 812, which leaves only 4 units between name and
// meaning.
constexpr float kPictureX = 330.f;
constexpr float kNumberX = 240.f;
constexpr float kNameX = 483.f;
constexpr float kMeaningX = 692.f;

// Plain scales, not factors of the node's own scale: this fits because addRow sets no scale, and
// the last step brings the node back to 1.
const std::vector<float> kPulse = {0.8f, 1.2f, 0.9f, 1.1f, 1.f};

// Both pointers must be set in each entry: init assigns them to std::string, which cannot take a
// null pointer.
struct Name {
    const char* name;
    const char* meaning;
};

// Row n at n - 1. Names with one meaning share its text.
const Name kNames[List::kRows] = {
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

}  // namespace

Scene* Scene9AsmaulHusna2::scene() { return ScreenScene::create<Scene9AsmaulHusna2>(); }

// Pads to two digits: 7 gives "07." and 42 gives "42.".
std::string Scene9AsmaulHusna2::numberText(int n) { return (n < 10 ? "0" : "") + std::to_string(n) + "."; }

// The range test guards the index n - 1; 0 or 100 gives an empty text rather than a null pointer.
const char* Scene9AsmaulHusna2::nameOf(int n) { return n >= 1 && n <= kRows ? kNames[n - 1].name : ""; }

const char* Scene9AsmaulHusna2::meaningOf(int n) { return n >= 1 && n <= kRows ? kNames[n - 1].meaning : ""; }

bool Scene9AsmaulHusna2::init() {
    if (!beginLesson(kLesson, {})) return false;
    dragging = false;
    // Has to come before the addRow loop, which reads its label texts from these arrays.
    for (int n = 1; n <= kRows; ++n) {
        nameTexts[static_cast<std::size_t>(n - 1)] = nameOf(n);
        meaningTexts[static_cast<std::size_t>(n - 1)] = meaningOf(n);
    }

    panel = addPicture({"PanelDialog.png", {512.f, 384.f}}, 0);
    listHeader = addPicture({"PanelAsmaulHusnaKepala.png", {512.f, 535.f}}, 0);
    scrollTrack = addPicture({"PanelScroll.png", {kThumbX, 382.f}}, 0);
    title = addPicture(kTitle, 0);
    scrollThumb = addPicture({"ScrollMatahari.png", {kThumbX, kThumbStart}}, 0);

    // The window: its lower-left corner, the origin of the rows, at layer (rel, 189.5).
    DrawNode* stencil = DrawNode::create();
    // The stencil is drawn in the window's own space, so it starts at 0, 0 and not at the window's
    // place on the layer. Rows show only where it is filled.
    const Vec2 corners[4] = {{0.f, 0.f}, {kWindowWidth, 0.f}, {kWindowWidth, kWindowHeight}, {0.f, kWindowHeight}};
    stencil->drawPolygon(corners, 4, Color4F(1.f, 1.f, 1.f, 1.f), 1.f, Color4F(1.f, 1.f, 1.f, 1.f));
    ClippingNode* window = ClippingNode::create(stencil);
    // The centre anchor works on this size. Without it the rows' origin would lie at the window's
    // centre instead of its lower-left corner, and every row would be shifted.
    window->setContentSize(Size(kWindowWidth, kWindowHeight));
    window->setAnchorPoint(Vec2(0.5f, 0.5f));
    window->setPosition(rel + kWindowX, kWindowY);
    addChild(window, 1);

    rowPanels.reserve(kRows);
    rowPictures.reserve(kRows);
    numberLabels.reserve(kRows);
    nameLabels.reserve(kRows);
    meaningLabels.reserve(kRows);
    for (int n = 1; n <= kRows; ++n) addRow(window, n);
    // addRow sets only x, so the rows have no proper height until this call. At offset 0 the first
    // rows stand at 288, 213, 138 and 63, and row 5, at -12, is cut by the window's foot.
    placeRows(0.f);

    finishLesson({{kBack, bind(&Scene9AsmaulHusna2::ButtonBackCallback)},
                  {kMode, bind(&Scene9AsmaulHusna2::ButtonModeCallback)}});
    playOpening();
    return true;
}

// Creates row n, counted from 1. Calls must come in rising order without gaps, because the
// push_backs at the end put row n at index n - 1, and both placeRows and the tap test rely on
// that.
void Scene9AsmaulHusna2::addRow(Node* window, int n) {
    const auto k = static_cast<std::size_t>(n - 1);
    auto label = [](const std::string& text, float width, TextHAlignment h) {
        // The fixed box wraps a long meaning within its column and centres it vertically on the
        // row.
        Label* l = Label::createWithTTF(" ", kFont, kFontSize, Size(width, kRowHeight), h, TextVAlignment::CENTER);
        l->setString(text);
        l->setColor(kTextColor);
        return l;
    };
    auto add = [window](Node* node, float x) {
        node->setPositionX(x);
        window->addChild(node, 1);
    };
    // Odd and even rows take different panels, so neighbours can be told apart.
    Sprite* rowPanel = picture(n % 2 ? "PanelAsmaulHusna1.png" : "PanelAsmaulHusna2.png");
    Sprite* arabic = picture(lessonName("ArabAsmaulHusna%d.png", n));
    Label* number = label(numberText(n), 50.f, TextHAlignment::CENTER);
    Label* name = label(nameTexts[k], 170.f, TextHAlignment::CENTER);
    Label* meaning = label(meaningTexts[k], 240.f, TextHAlignment::LEFT);
    add(rowPanel, kPanelX);
    add(arabic, kPictureX);
    add(number, kNumberX);
    add(name, kNameX);
    add(meaning, kMeaningX);
    rowPanels.push_back(rowPanel);
    rowPictures.push_back(arabic);
    numberLabels.push_back(number);
    nameLabels.push_back(name);
    meaningLabels.push_back(meaning);
}

// The offset is absolute, not a step from the present position, so repeated calls add up no error.
// With 1800 the list is 24 rows up: row 25 stands at 288 - 1800 + 1800 = 288, where row 1 rests.
void Scene9AsmaulHusna2::placeRows(float offset) {
    for (std::size_t k = 0; k < rowPanels.size(); ++k) {
        const float y = kRowTop - kRowStep * static_cast<float>(k) + offset;
        rowPanels[k]->setPositionY(y);
        rowPictures[k]->setPositionY(y);
        numberLabels[k]->setPositionY(y);
        nameLabels[k]->setPositionY(y);
        meaningLabels[k]->setPositionY(y);
    }
}

void Scene9AsmaulHusna2::playOpening() {
    // Set before the buttons start to slide, so that onTouchBegan turns touches away from the
    // first moment.
    frozen = true;
    slideButtonsIn();
    afterOpening();
}

// ---------------------------------------------------------------- input

bool Scene9AsmaulHusna2::onTouchBegan(Touch* touch, Event*) {
    if (frozen) return false;
    const Vec2 at = touch->getLocation();
    if (scrollThumb->getBoundingBox().containsPoint(at)) {
        dragging = true;
        // Keeps the distance between finger and thumb centre so the thumb does not jump when it is
        // grabbed: a touch at 600 on a thumb at 590 stores 10, and a move to 510 then puts the
        // thumb at 500.
        dragOffsetY = at.y - scrollThumb->getPositionY();
    }
    // Only a point inside the window can meet a row: the rows hidden above and below it
    // take no taps.
    const Vec2 p(at.x - rel, at.y - kTouchOffsetY);
    // Still returns true: a touch that has just grabbed the thumb must stay accepted, or its moves
    // would not arrive.
    if (p.x < 0.f || p.x > kWindowWidth || p.y < 0.f || p.y > kWindowHeight) return true;
    for (std::size_t k = 0; k < rowPanels.size(); ++k) {
        if (!rowPanels[k]->getBoundingBox().containsPoint(p)) continue;
        // Asked only once a row is hit. If the claim is refused, the loop ends with no sound, no
        // bounce and frozen unchanged.
        if (!ScreenScene::claimInput()) break;
        RuvelAudio::stopAllEffects();
        RuvelAudio::playEffect(lessonName("sfx/ah%d", static_cast<int>(k) + 1), false);
        // Taken now, not when the bounce starts a frame later, so nothing slips in between.
        frozen = true;
        // The casts give the list one element type, since Sprite and Label pointers do not share
        // one by themselves. The five nodes are siblings in the window, so each needs its own
        // bounce, and each bounce calls unfreeze at its end: five calls for one tap.
        for (Node* node : {static_cast<Node*>(rowPanels[k]), static_cast<Node*>(rowPictures[k]),
                           static_cast<Node*>(meaningLabels[k]), static_cast<Node*>(nameLabels[k]),
                           static_cast<Node*>(numberLabels[k])})
            node->runAction(CallFunc::create([this, node] { aniTouch(node); }));
        // One tap answers one row at most, even on an edge that two panels share.
        break;
    }
    return true;
}

// A drag goes on while a row bounces.
void Scene9AsmaulHusna2::onTouchMoved(Touch* touch, Event*) {
    if (!dragging) return;
    const float t = touch->getLocation().y - dragOffsetY;
    if (t > kThumbTop) {
        placeRows(0.f);
    } else if (t < kThumbBottom) {
        // The stop is 7580 - 185 - 288 = 7107, which puts row 99 at 288 - 7350 + 7107 = 45, fully
        // above the window's foot.
        placeRows(kBottomStop);
    } else {
        scrollThumb->setPositionY(t);
        // The lower the thumb, the higher the rows: at 585 the offset is 0, at 485 it is 18 * 100
        // = 1800.
        placeRows(kScrollPerThumb * (kThumbTop - t));
    }
}

void Scene9AsmaulHusna2::onTouchEnded(Touch*, Event*) { dragging = false; }

// A drag the system takes away ends like one the finger ends, so a later touch off the
// thumb cannot move the list.
void Scene9AsmaulHusna2::onTouchCancelled(Touch*, Event*) { dragging = false; }

void Scene9AsmaulHusna2::aniTouch(Node* node) {
    frozen = true;
    pulse(node, kPulse, [this] { unfreeze(); });
}

void Scene9AsmaulHusna2::ButtonBackCallback(Ref*) { leave(kToMap); }

// Nothing in this class writes CustomVar::page, so tapping row 40 says that name but does not
// change which one is spoken on this way out.
void Scene9AsmaulHusna2::ButtonModeCallback(Ref*) { leave(kToPages); }
