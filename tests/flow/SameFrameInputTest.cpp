// One input, one action, on every screen that takes input, on the generated asset pack.
// For each screen of the table, its hit points (its buttons, found in its menus, and the
// pictures, pages, rows and answers its touch handler acts on) and the back key are sent
// in pairs within one frame: two quick taps, a tap and the back key either way round, a
// tap and the release of a button held since the frame before, either way round. What
// follows (the screens logged, the host calls, the sounds and when, the view logs, the
// stored values and the screen's nodes, 1.9 s on) must be what one of the two alone
// brings about, exactly. And a touch the system cancels must leave nothing behind that
// a later tap elsewhere sets off.
//
// Every run starts from a fresh screen, the same stored values and random numbers, so two
// runs that do the same thing end up the same, frame for frame.

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ads/RuvelAds.h"
#include "ads/RuvelInternalAds.h"
#include "app/Director.h"
#include "app/MessageBox.h"
#include "audio/RecordingAudioBackend.h"
#include "base/FileUtils.h"
#include "base/Random.h"
#include "core/GameFixture.h"
#include "flow/SceneBye.h"
#include "flow/SceneExit.h"
#include "flow/SceneLoading.h"
#include "flow/SceneMap.h"
#include "flow/SceneMenu.h"
#include "flow/SceneMore.h"
#include "flow/ScenePersetujuan.h"
#include "flow/ScenePromo.h"
#include "flow/SceneSetting.h"
#include "flow/SceneTokoRuvel.h"
#include "games/DialogResultBintang.h"
#include "games/SceneGameCepatTepat.h"
#include "games/ScenePilihBermain.h"
#include "lessons/LessonExploreScene.h"
#include "lessons/LessonMenuScene.h"
#include "lessons/LessonPageScene.h"
#include "lessons/LessonSingleScene.h"
#include "lessons/LessonVerticalPageScene.h"
#include "lessons/Scene10BulandalamIslam1.h"
#include "lessons/Scene10BulandalamIslam2.h"
#include "lessons/Scene11HaridalamIslam1.h"
#include "lessons/Scene11HaridalamIslam2.h"
#include "lessons/Scene12TataCaraWudhu0.h"
#include "lessons/Scene12TataCaraWudhu1.h"
#include "lessons/Scene12TataCaraWudhu2a.h"
#include "lessons/Scene12TataCaraWudhu2b.h"
#include "lessons/Scene12TataCaraWudhu3.h"
#include "lessons/Scene13TataCaraShalat0.h"
#include "lessons/Scene13TataCaraShalat1.h"
#include "lessons/Scene13TataCaraShalat2.h"
#include "lessons/Scene14Dzikir.h"
#include "lessons/Scene1RukunIslam1.h"
#include "lessons/Scene1RukunIslam2.h"
#include "lessons/Scene2RukunIman1.h"
#include "lessons/Scene2RukunIman2.h"
#include "lessons/Scene3MalaikatdanTugasnya1.h"
#include "lessons/Scene3MalaikatdanTugasnya2.h"
#include "lessons/Scene4HurufArab1.h"
#include "lessons/Scene4HurufArab2.h"
#include "lessons/Scene5AngkaArab1.h"
#include "lessons/Scene5AngkaArab2.h"
#include "lessons/Scene6Nabi1.h"
#include "lessons/Scene6Nabi2.h"
#include "lessons/Scene7NabiUlulAzmi.h"
#include "lessons/Scene8KhulafaurRasyidin1.h"
#include "lessons/Scene8KhulafaurRasyidin2.h"
#include "lessons/Scene9AsmaulHusna1.h"
#include "lessons/Scene9AsmaulHusna2.h"
#include "scene/Scene.h"
#include "scene/Transition.h"
#include "skeleton/SkeletonNode.h"
#include "sprites/Sprite.h"
#include "storage/UserDefault.h"
#include "support/FixturePack.h"
#include "ui/MessageBoxOverlay.h"
#include "ui/Menu.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

// Every fresh() reseeds with this same value, so a screen that picks at random makes the same
// picks in each run and any difference comes from the input.
constexpr std::uint32_t kSeed = 20270102u;
// Counted from the mark in fresh(), not from the input: a tap sent in frame 1 has 113 frames to
// show its effects.
constexpr int kFramesAfter = 114;  // 1.9 s
// The touch is cancelled in frame 2, so the later tap comes 58 frames after it and leaves 54
// frames for whatever it sets off. This must stay below kFramesAfter.
constexpr int kCancelledTapFrame = 60;
// The three limits keep the number of runs down, since pairs grow with the square of the inputs.
// At the full 8 buttons, 4 pictures and the back key there are 13 inputs: 169 pairs, 72 runs with
// a held button, 26 for cancelled touches and 17 for the rest, 284 runs for one screen.
constexpr std::size_t kMaxButtons = 8;
constexpr std::size_t kMaxPictures = 4;
constexpr std::size_t kMaxHeldButtons = 3;
constexpr const char* kPromoOrigin = "https://promo.example.test";

// Declared ahead because the table's steps take the fixture by reference, while the fixture in
// turn has Screen as its parameter type.
class SameFrameInputTest;

// One screen of the table.
struct Screen {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores. Rows that share a scene therefore need names of their
    // own.
    const char* name;
    // Called once for each run, after `before`, so the scene is built with the statics and stored
    // values already in place.
    Scene* (*make)();
    // Before the screen is built: statics, stored values, files.
    std::function<void(SameFrameInputTest&)> before = nullptr;
    // After it is built, until it takes input as a child would meet it.
    std::function<void(SameFrameInputTest&)> ready = nullptr;
};

// What one run brought about.
struct Outcome {
    // In a fixed order: host calls, view logs, sounds, stored rows, nodes. Equality compares text
    // and order, so a sound one frame late already makes two outcomes differ.
    std::vector<std::string> lines;
    // Left out of the comparison because the logged screens are among the lines too; it serves the
    // separate check that no run logs more than one.
    int screensLogged = 0;
    bool operator==(const Outcome& o) const { return lines == o.lines; }
};

// GoogleTest finds PrintTo through the argument's namespace, so both overloads have to stay in the
// namespace of their types.
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

// Kept to the totals, since a whole node tree would bury the failure message; firstDifference()
// shows the line that matters.
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << o.lines.size() << " lines, " << o.screensLogged << " screens logged";
}

// One thing a run can send. When `back` is set, send() ignores `at`; `button` marks the inputs
// that may also play the held button.
struct Input {
    std::string name;
    bool back = false;
    bool button = false;
    Vec2 at;
};

// One test body makes hundreds of runs on one harness. Each run is fresh(), then the inputs, then
// outcome(), and since nothing is torn down between runs, whatever a run can change has to be put
// back by fresh().
class SameFrameInputTest : public GameTest, public ::testing::WithParamInterface<Screen> {
public:
    // The table's set-up steps drive the harness too.
    using GameTest::h;

    // The packs are loaded once for each test, not in fresh(), so the runs of a screen share them.
    SameFrameInputTest() {
        FileUtils::getInstance().setAssetRoot(ZP_ASSET_ROOT);
        for (int i = 0; i < 13; ++i) RuvelRes::loadTexturePack("ZorvanPelkaro-" + std::to_string(i));
        platform::clearMessageBoxes();
    }

    // --- a run ---

    // A fresh screen, ready for input, with the record marked.
    Node* fresh() {
        // Comes first, so that the metrics, counters and stored values below are set on top of the
        // reset state.
        resetGameState();
        GlobalVar::winSize = Vec2(1366.f, 768.f);
        // The side margin of a 1024 wide layout centred on the visible width: (1366 - 1024) / 2 =
        // 171.
        GlobalVar::relativeSize = Vec2(171.f, 0.f);
        ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", kPromoOrigin, 1);
        RuvelInternalAds::_packageName = "com.example.sameframe";
        // Collects the view logs in `views`, where outcome() turns them into lines to compare.
        RuvelInternalAds::viewLogSender = [this](const std::string& url) { views.push_back(url); };
        RuvelAds::_AdServiceID = 0;
        RuvelAds::_allowBanner = true;
        // These statics outlive a scene. Left alone, they would make a run depend on how many runs
        // came before it.
        RuvelAds::_isFirstAd = true;
        RuvelAds::_crossInterstitialCounter = RuvelAds::_intersititalCounter = 0;
        RuvelAudio::stopAllEffects();
        RuvelAudio::stopBackgroundMusic();
        // No message box of an earlier run (a page that failed to load) over the screen.
        MessageBoxOverlay::reset();
        // The instance goes before its file, so the next getInstance() opens a new file instead of
        // working on with the old one.
        UserDefault::destroyInstance();
        std::filesystem::remove(UserDefault::getFilePath());
        // Past the first-use dialog: the menu opens straight away.
        UserDefault::getInstance()->setIntegerForKey("USAGE", 2);
        // Seeded before the screen is made, so that picks made while it is being built repeat as
        // well.
        Random::shared().clearScript();
        Random::shared().seed(kSeed);
        const Screen& screen = GetParam();
        // Runs after the defaults above so that a row can override them, as the first-use row does
        // when it stores a USAGE of 1 over the 2.
        if (screen.before) screen.before(*this);
        Scene* scene = screen.make();
        // Only the first run of a test finds no running scene; each later one replaces the scene
        // the run before left.
        if (h->scene())
            Director::getInstance()->replaceScene(scene);
        else
            Director::getInstance()->runWithScene(scene);
        // Lets the new scene become the running one, so that `ready` and the return below find its
        // layer and not the old one.
        h->frames(2);
        if (screen.ready)
            screen.ready(*this);
        else
            h->seconds(0.6);
        // From here on the record counts. What building the screen called or logged is dropped, so
        // the opening screen's own log does not use up the one screen an input may bring.
        host.clearCalls();
        views.clear();
        // The sound events are not cleared like the others; outcome() skips those before this
        // index.
        audioMark = h->audio().events().size();
        timeMark = h->now();
        return h->layer();
    }

    // Frames up to `frame` after the mark (0: the frame before the first after the mark).
    void toFrame(int frame) {
        while (std::lround((h->now() - timeMark) / testsupport::Harness::kFrame) < frame) h->frames(1);
    }

    Outcome outcome() {
        // Runs up to a frame, not for a number of frames, so runs that spent different numbers of
        // frames on their inputs are still compared at the same moment.
        toFrame(kFramesAfter);
        Outcome o;
        for (const std::string& line : host.trace()) {
            if (line.find("logScreen") != std::string::npos) ++o.screensLogged;
            o.lines.push_back("host " + line);
        }
        for (const std::string& v : views) o.lines.push_back("view " + v);
        const auto& events = h->audio().events();
        for (std::size_t i = audioMark; i < events.size(); ++i) {
            const AudioEvent& e = events[i];
            std::ostringstream s;
            // Sound times are written as whole frames since the mark. The clock runs on from run
            // to run, so raw seconds would differ between equal runs; a sound 0.1 s after the mark
            // reads 6 in each.
            s << "sound " << std::lround((e.time - timeMark) / testsupport::Harness::kFrame) << " "
              << static_cast<int>(e.kind) << " " << e.path;
            o.lines.push_back(s.str());
        }
        for (const std::string& row : storedRows()) o.lines.push_back("stored " + row);
        // Walks the scene running at the end, so a change of screen shows up as a different tree.
        if (Scene* s = h->scene()) nodes(s, "", o.lines);
        return o;
    }

    // --- the inputs ---

    void send(const Input& in, int finger) {
        // Press and release go out together with no frame between, as the two halves of a tap do
        // below. The back key has no finger.
        if (in.back) {
            h->backPressed();
            h->backReleased();
            return;
        }
        // The finger number keeps touches of one frame apart: 1 for the input, 2 for the second or
        // held one, 3 for the later tap.
        h->touchDown(in.at, finger);
        h->touchUp(in.at, finger);
    }

    // The screen's hit points, on a fresh screen: its buttons, then its pictures.
    std::vector<Input> hitPoints() {
        // Uses up a run of its own. Only names and points are handed back, never nodes, because
        // the next fresh() replaces the scene they belong to.
        Node* layer = fresh();
        std::vector<Input> out;
        std::size_t buttons = 0;
        for (Node* n : h->findAll([](Node* n) { return dynamic_cast<MenuItem*>(n) != nullptr; })) {
            auto* item = static_cast<MenuItem*>(n);
            auto* menu = dynamic_cast<Menu*>(item->getParent());
            // Keeps only buttons that could take a tap now. Hidden, disabled or menu-less items
            // would add runs in which nothing happens.
            if (!menu || !menu->isEnabled() || !item->isEnabled() || !item->isVisibleInTree()) continue;
            const Vec2 at = centre(item);
            if (!onScreen(at) || buttons >= kMaxButtons) continue;
            ++buttons;
            out.push_back({"button " + std::to_string(buttons) + " " + describe(item), false, true, at});
        }
        std::size_t pictures = 0;
        for (Node* n : pictureNodes(layer)) {
            // A null entry is allowed, as a scene may not have made every picture; one scaled to
            // zero has no area to hit.
            if (!n || !n->isVisibleInTree() || n->getScale() == 0.f) continue;
            const Vec2 at = centre(n);
            if (!onScreen(at) || pictures >= kMaxPictures) continue;
            ++pictures;
            out.push_back({"picture " + std::to_string(pictures) + " " + describe(n), false, false, at});
        }
        // The back key is added whatever the screen shows, so even a screen without buttons or
        // pictures gets its double press tested.
        out.push_back({"back key", true, false, {}});
        return out;
    }

    std::vector<std::string> views;

private:
    // Converts the middle of the node's own box to world space, which holds at any depth of
    // nesting; a bounding box would be in the parent's coordinates.
    static Vec2 centre(const Node* n) {
        const Size size = n->getContentSize();
        return n->convertToWorldSpace(Vec2(size.width / 2.f, size.height / 2.f));
    }
    // Matches the 1366 by 768 set in fresh(). It drops nodes parked outside the view, where no
    // finger can reach.
    static bool onScreen(const Vec2& p) { return p.x > 0.f && p.x < 1366.f && p.y > 0.f && p.y < 768.f; }
    static std::string describe(const Node* n) {
        std::ostringstream s;
        s << n->getDescription();
        if (auto* sprite = dynamic_cast<const Sprite*>(n)) s << " " << sprite->getPictureName();
        s << " at " << std::lround(centre(n).x) << "," << std::lround(centre(n).y);
        return s.str();
    }

    // What the screen's own touch handler acts on.
    static std::vector<Node*> pictureNodes(Node* layer) {
        std::vector<Node*> out;
        // Generic because the scenes keep their nodes in containers of different pointer types.
        auto add = [&out](const auto& nodes) {
            for (Node* n : nodes) out.push_back(n);
        };
        if (auto* s = dynamic_cast<LessonExploreScene*>(layer)) add(s->itemSprites);
        if (auto* s = dynamic_cast<LessonMenuScene*>(layer)) add(s->itemSprites);
        if (auto* s = dynamic_cast<LessonSingleScene*>(layer)) add(s->itemSprites);
        if (auto* s = dynamic_cast<LessonPageScene*>(layer)) {
            // A negative page means none is open, and there is nothing to index.
            const int page = s->currentPage();
            if (page >= 0) {
                // Each array holds one kind of picture, indexed by page: on page 2 this takes
                // entry 2 of every array, then the panel of page 2.
                for (const auto& array : s->pageSprites) out.push_back(array[static_cast<std::size_t>(page)]);
                out.push_back(s->pagePanels[static_cast<std::size_t>(page)]);
            }
        }
        if (auto* s = dynamic_cast<LessonVerticalPageScene*>(layer)) {
            const int page = s->currentPage();
            if (page >= 0) {
                for (const auto& array : s->pageSprites) out.push_back(array[static_cast<std::size_t>(page)]);
                out.push_back(s->pagePanels[static_cast<std::size_t>(page)]);
            }
        }
        if (auto* s = dynamic_cast<Scene9AsmaulHusna2*>(layer)) add(s->rowPanels);
        if (auto* s = dynamic_cast<SceneGameCepatTepat*>(layer)) {
            // With the star dialog over the quiz, the choices beneath are left out and the
            // dialog's buttons are what gets tapped.
            if (s->dialog) return out;
            add(s->choiceSprites);
        }
        // The order matters: hitPoints() takes at most four pictures, so the promotion figure
        // comes in only when one of the others is skipped.
        if (auto* s = dynamic_cast<SceneMenu*>(layer))
            add(std::vector<Node*>{s->ship, s->sun, s->whale, s->title, s->promoFigure});
        return out;
    }

    // Writes a node before its children, one space deeper for each level, so a node added, removed
    // or moved to another parent changes the lines.
    static void nodes(Node* n, const std::string& path, std::vector<std::string>& out) {
        std::ostringstream s;
        // Positions are rounded to tenths and scales to thousandths, so tiny float noise does not
        // count: an x of 12.34 is written as 123.
        s << "node " << path << n->getDescription() << " " << std::lround(n->getPositionX() * 10.f) << ","
          << std::lround(n->getPositionY() * 10.f) << " " << std::lround(n->getScaleX() * 1000.f) << ","
          << std::lround(n->getScaleY() * 1000.f) << (n->isVisible() ? " shown" : " hidden");
        if (auto* sprite = dynamic_cast<Sprite*>(n)) s << " " << sprite->getPictureName();
        out.push_back(s.str());
        for (Node* child : n->getChildren()) nodes(child, path + " ", out);
    }

    // Reads the database file through a second, read-only connection, so what is compared is what
    // was really written. If the file cannot be opened or queried, the list is empty.
    static std::vector<std::string> storedRows() {
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(UserDefault::getFilePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            // ORDER BY makes the rows comparable whatever order they were stored in. quote() gives
            // text for every type, even NULL, and keeps the number 5 apart from the string '5'.
            if (sqlite3_prepare_v2(db, "SELECT key, quote(value) FROM data ORDER BY key", -1, &st, nullptr) ==
                SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW)
                    rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " = " +
                                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            }
            // Finalizing a null statement does nothing, so this also holds when the prepare
            // failed; the handle is closed even after a failed open, as SQLite asks.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return rows;
    }

    std::size_t audioMark = 0;
    double timeMark = 0.0;
};

// The first line where two outcomes part, for the failure message.
std::string firstDifference(const Outcome& a, const Outcome& b) {
    // Compares the common part only. When one outcome is the start of the other, the line counts
    // tell them apart.
    const std::size_t n = std::min(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a.lines[i] != b.lines[i]) return "\n  here: " + a.lines[i] + "\n  there: " + b.lines[i];
    return "\n  " + std::to_string(a.lines.size()) + " lines against " + std::to_string(b.lines.size());
}

// First records what each input does alone, then checks every pairing against those records, then
// the cancelled touches.
TEST_P(SameFrameInputTest, OfTwoInputsInOneFrameOneActsAndACancelledTouchLeavesNothing) {
    const std::vector<Input> inputs = hitPoints();
    ASSERT_FALSE(inputs.empty());
    // Points into `inputs`, which never changes after this, so the pointers stay valid and can be
    // compared to recognise the same button.
    std::vector<const Input*> held;
    for (const Input& in : inputs)
        if (in.button && held.size() < kMaxHeldButtons) held.push_back(&in);

    // Each alone: a quick tap (or the back key) in one frame; a held button released.
    std::vector<Outcome> alone;
    // Every run sends its inputs a frame after the mark, the frame a held button went down in.
    for (const Input& in : inputs) {
        fresh();
        h->frames(1);
        send(in, 1);
        alone.push_back(outcome());
        // Checked here as well, because a single input that logged two screens would otherwise
        // become the measure for its pairs.
        EXPECT_LE(alone.back().screensLogged, 1) << in.name;
    }
    // A button held for a frame needs a record of its own: it goes down a frame earlier than in a
    // quick tap, so its sounds may start earlier. The entries run parallel to `held`.
    std::vector<Outcome> released;
    for (const Input* b : held) {
        fresh();
        h->touchDown(b->at, 2);
        h->frames(1);
        h->touchUp(b->at, 2);
        released.push_back(outcome());
    }
    auto expectOneActed = [](const Outcome& both, const Outcome& first, const Outcome& second,
                             const std::string& what) {
        EXPECT_LE(both.screensLogged, 1) << what;
        // Either input may win; the test does not say which. What fails is a mixture of the two,
        // or something neither does alone.
        if (both == first || both == second) return;
        ADD_FAILURE() << what << ": neither input alone does this" << firstDifference(both, first)
                      << firstDifference(both, second);
    };

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Covers both orders of each pair and also an input with itself, so two quick taps on one
        // button must do what one tap does.
        for (std::size_t j = 0; j < inputs.size(); ++j) {
            fresh();
            h->frames(1);
            send(inputs[i], 1);
            // No frame runs between the two sends, so the screen gets both before its next update.
            send(inputs[j], 2);
            expectOneActed(outcome(), alone[i], alone[j], inputs[i].name + " + " + inputs[j].name);
        }
        for (std::size_t k = 0; k < held.size(); ++k) {
            // The held button is not tapped with a second finger; only other inputs are set
            // against its release.
            if (held[k] == &inputs[i]) continue;
            for (bool releaseFirst : {false, true}) {
                fresh();
                h->touchDown(held[k]->at, 2);
                h->frames(1);
                // Exactly one of this release and the one after send() runs, so the button is let
                // go once, on the chosen side of the input.
                if (releaseFirst) h->touchUp(held[k]->at, 2);
                send(inputs[i], 1);
                if (!releaseFirst) h->touchUp(held[k]->at, 2);
                expectOneActed(outcome(), alone[i], released[k],
                               inputs[i].name + (releaseFirst ? " after" : " before") + " the release of " +
                                   held[k]->name);
            }
        }
    }

    // A cancelled touch: a later tap on a spot where a tap does nothing sets nothing off.
    const Input nowhere{"nowhere", false, false, {683.f, 4.f}};
    // With a null `in` nothing is touched before the later tap, which gives the undisturbed
    // screen.
    auto cancelled = [&](const Input* in, bool tapLater) {
        fresh();
        h->frames(1);
        if (in) {
            h->touchDown(in->at, 1);
            // Lets the press be seen for a frame before the system takes it away.
            h->frames(1);
            h->touchCancel(in->at, 1);
        }
        if (tapLater) {
            toFrame(kCancelledTapFrame);
            send(nowhere, 3);
        }
        return outcome();
    };
    // Tests the premise first. If a tap at this spot did something by itself, the comparisons
    // below would blame the cancelled touches for it.
    ASSERT_EQ(cancelled(nullptr, true), cancelled(nullptr, false)) << "a tap at the bottom edge does something";
    for (const Input& in : inputs) {
        if (in.back) continue;
        // Both runs contain the same cancelled touch, so a sound made by the press itself is no
        // failure; only what the later tap adds counts.
        const Outcome later = cancelled(&in, true);
        const Outcome still = cancelled(&in, false);
        EXPECT_EQ(later, still) << in.name << " cancelled, then a tap elsewhere" << firstDifference(later, still);
    }
}

// ---------------------------------------------------------------- the table

void page2(SameFrameInputTest&) { CustomVar::page = 2; }

// Declared here because the table names these steps above their definitions.
void exitAdShown(SameFrameInputTest& t);
void dialogOverQuiz(SameFrameInputTest& t);
void quizAnswering(SameFrameInputTest& t);
void gateAnswered(SameFrameInputTest& t);

// A row without `ready` waits the default 0.6 s. The steps return void, which the ASSERT macros
// inside them require.
const Screen kScreens[] = {
    {"SceneMenu", &SceneMenu::scene, nullptr, [](SameFrameInputTest& t) { t.h->seconds(1.0); }},
    {"SceneMenuFirstUse", &SceneMenu::scene,
     [](SameFrameInputTest&) { UserDefault::getInstance()->setIntegerForKey("USAGE", 1); },
     [](SameFrameInputTest& t) { t.h->seconds(1.0); }},
    {"SceneMenuReview", &SceneMenu::scene,
     [](SameFrameInputTest&) { UserDefault::getInstance()->setIntegerForKey("USAGE", 5); },
     [](SameFrameInputTest& t) { t.h->seconds(1.0); }},
    {"SceneMenuShare", &SceneMenu::scene,
     [](SameFrameInputTest&) {
         UserDefault::getInstance()->setIntegerForKey("USAGE", 5);
         // The same launch count as the review row; this flag is what sets the two rows apart.
         UserDefault::getInstance()->setBoolForKey("review", true);
     },
     [](SameFrameInputTest& t) { t.h->seconds(1.0); }},
    {"SceneMenuExitAd", &SceneMenu::scene,
     [](SameFrameInputTest&) {
         // Written before the menu is made, so the picture is on disk by the time the back key
         // calls for the ad.
         ASSERT_TRUE(testsupport::writeFixturePng(RuvelInternalAds::getAdImagePath(5), 300, 200));
     },
     exitAdShown},
    {"SceneMap", &SceneMap::scene},
    {"ScenePersetujuan", &ScenePersetujuan::scene},
    {"ScenePersetujuanAnswered", &ScenePersetujuan::scene, nullptr, gateAnswered},
    {"SceneSetting", &SceneSetting::scene},
    {"SceneExit", &SceneExit::scene},
    {"SceneBye", &SceneBye::scene, nullptr, [](SameFrameInputTest& t) { t.h->seconds(0.2); }},
    {"SceneLoading", &SceneLoading::scene},
    {"ScenePromo", &ScenePromo::scene},
    {"SceneMore", &SceneMore::scene},
    {"SceneTokoRuvel", &SceneTokoRuvel::scene},
    {"ScenePilihBermain", &ScenePilihBermain::scene},
    {"SceneGameCepatTepat", &SceneGameCepatTepat::scene, [](SameFrameInputTest&) { SceneGameCepatTepat::kategori = 2; },
     quizAnswering},
    {"DialogResultBintang", &SceneGameCepatTepat::scene,
     [](SameFrameInputTest&) { SceneGameCepatTepat::kategori = 2; }, dialogOverQuiz},
    {"Scene1RukunIslam1", &Scene1RukunIslam1::scene},
    {"Scene1RukunIslam2", &Scene1RukunIslam2::scene, page2},
    {"Scene2RukunIman1", &Scene2RukunIman1::scene},
    {"Scene2RukunIman2", &Scene2RukunIman2::scene, page2},
    {"Scene3MalaikatdanTugasnya1", &Scene3MalaikatdanTugasnya1::scene},
    {"Scene3MalaikatdanTugasnya2", &Scene3MalaikatdanTugasnya2::scene, page2},
    {"Scene4HurufArab1", &Scene4HurufArab1::scene},
    {"Scene4HurufArab2", &Scene4HurufArab2::scene, page2},
    {"Scene5AngkaArab1", &Scene5AngkaArab1::scene},
    {"Scene5AngkaArab2", &Scene5AngkaArab2::scene, page2},
    {"Scene6Nabi1", &Scene6Nabi1::scene},
    {"Scene6Nabi2", &Scene6Nabi2::scene, page2},
    {"Scene7NabiUlulAzmi", &Scene7NabiUlulAzmi::scene, nullptr,
     [](SameFrameInputTest& t) {
         auto* five = t.h->layerAs<Scene7NabiUlulAzmi>();
         // The limit is in harness time and leaves room for the whole narration, after which the
         // prophets can be tapped.
         ASSERT_TRUE(t.h->runUntil([five] { return five->questFinished; }, 60.0));
     }},
    {"Scene8KhulafaurRasyidin1", &Scene8KhulafaurRasyidin1::scene},
    {"Scene8KhulafaurRasyidin2", &Scene8KhulafaurRasyidin2::scene, page2},
    {"Scene9AsmaulHusna1", &Scene9AsmaulHusna1::scene, page2},
    {"Scene9AsmaulHusna2", &Scene9AsmaulHusna2::scene},
    {"Scene10BulandalamIslam1", &Scene10BulandalamIslam1::scene},
    {"Scene10BulandalamIslam2", &Scene10BulandalamIslam2::scene, page2},
    {"Scene11HaridalamIslam1", &Scene11HaridalamIslam1::scene},
    {"Scene11HaridalamIslam2", &Scene11HaridalamIslam2::scene, page2},
    {"Scene12TataCaraWudhu0", &Scene12TataCaraWudhu0::scene},
    {"Scene12TataCaraWudhu1", &Scene12TataCaraWudhu1::scene},
    {"Scene12TataCaraWudhu2a", &Scene12TataCaraWudhu2a::scene},
    {"Scene12TataCaraWudhu2b", &Scene12TataCaraWudhu2b::scene, page2},
    {"Scene12TataCaraWudhu3", &Scene12TataCaraWudhu3::scene, page2},
    {"Scene13TataCaraShalat0", &Scene13TataCaraShalat0::scene},
    {"Scene13TataCaraShalat1", &Scene13TataCaraShalat1::scene},
    {"Scene13TataCaraShalat2", &Scene13TataCaraShalat2::scene, page2},
    {"Scene14Dzikir", &Scene14Dzikir::scene},
};

// The back key on the open menu shows the exit ad; half a second later it takes input.
void exitAdShown(SameFrameInputTest& t) {
    t.h->seconds(1.0);
    t.h->back();
    ASSERT_NE(t.h->layer()->getChildByName("LAYER_EXIT"), nullptr);
    t.h->seconds(0.6);
}

// The gate with its question answered: Open and Undo are live beside Home.
void gateAnswered(SameFrameInputTest& t) {
    auto* gate = t.h->layerAs<ScenePersetujuan>();
    t.h->seconds(1.2);
    for (int letter : gate->question) {
        // The question counts letters from 1 and the buttons are indexed from 0, so letter 3 is
        // the button at index 2.
        const MenuItemSprite* button = gate->letterButtons[static_cast<std::size_t>(letter - 1)];
        t.h->tap(button->convertToWorldSpace(
            Vec2(button->getContentSize().width / 2.f, button->getContentSize().height / 2.f)));
        // A frame for each answer, so that one letter is handled before the next is tapped.
        t.h->frames(1);
    }
    ASSERT_TRUE(gate->buttonOpen->isEnabled());
    t.h->seconds(0.2);
}

// The choices of the first question are in and judged.
void quizAnswering(SameFrameInputTest& t) {
    auto* quiz = t.h->layerAs<SceneGameCepatTepat>();
    ASSERT_TRUE(t.h->runUntil([quiz] { return !quiz->frozen; }, 15.0));
}

// The star dialog laid over a quiz whose time is up, as the time-out does, its buttons in.
void dialogOverQuiz(SameFrameInputTest& t) {
    auto* quiz = t.h->layerAs<SceneGameCepatTepat>();
    // Halts the quiz's own sequences and its timer, so it cannot go on by itself beneath the
    // dialog during the run.
    quiz->stopAllActions();
    quiz->unschedule("updateTimer");
    quiz->timeUp = quiz->frozen = true;
    GlobalVar::resultsStar = 2;
    auto* d = new DialogResultBintang();
    ASSERT_TRUE(d->init());
    // The pool releases its reference later; addChild() below takes the one that keeps the dialog
    // alive.
    d->autorelease();
    quiz->addChild(d, SceneGameCepatTepat::kDialogZ);
    // Set by hand because the quiz did not open this dialog itself; pictureNodes() also relies on
    // it to leave out the choices.
    quiz->dialog = d;
    ASSERT_TRUE(t.h->runUntil([d] { return !d->frozen; }, 15.0));
    t.h->seconds(0.5);
}

// Names each case after its row, so a failure or a test filter shows the screen and not an index.
INSTANTIATE_TEST_SUITE_P(EveryScreen, SameFrameInputTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& row) { return std::string(row.param.name); });

}  // namespace
