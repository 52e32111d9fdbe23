/*
 * Plays a timed brand animation, then loads texture packs and sounds step by step behind a
 * progress bar and moves on to the next scene. init places the pictures, gives each its delays and
 * starts one sequence on the layer: playRazurOverez, the status text, then loadAsset. loadAsset
 * queues the loading steps, and the last of them leads to finish. The status label, bar and bar
 * panel are members because loadAsset needs them later; each may be null when its font or picture
 * is missing, so uses are tested.
 */
#include "flow/SceneSplash.h"

#include <cstdio>
#include <vector>

#include "ads/RuvelAds.h"
#include "app/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Random.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneLoadingNew.h"
#include "flow/ScreenScene.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/ClippingNode.h"
#include "scene/LayerColor.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "storage/UserDefault.h"
#include "text/Label.h"
#include "ui/ProgressTimer.h"

using namespace engine;

namespace {

// The version seen at the last start; a difference from the running one clears the flag below.
const char* const kVersionKey = "APP_VERSION";
const char* const kAssetLoadedKey = "assetLoaded";
const char* const kDefaultVersion = "1.0.0";

constexpr int kLines = 7;
constexpr float kFirstLineAt = 1.5f;
// x of the split between the logo (left) and the words (right), from the screen centre.
constexpr float kSplitFromCentre = 165.f;

// The splash's own pictures ship with the application, but a broken install must still
// reach the game: a missing one is left out and reported.
Sprite* splashPicture(const char* name) {
    std::string path = std::string(SceneSplash::kPictureFolder) + name;
    Sprite* s = Sprite::create(path);
    if (!s) log::android(log::Priority::Error, "SceneSplash", "missing picture %s; left out", path.c_str());
    return s;
}

// Returns null when the font is missing or replaced by a fallback, so callers have to test the
// result.
Label* statusLabel() {
    const char* font = SceneSplash::kFont;
    // A font name that is no file would silently get the system font: check first.
    Label* label = FileUtils::getInstance().isFileExist(font)
                       ? Label::createWithSystemFont("", font, 20, Size::ZERO, TextHAlignment::CENTER,
                                                     TextVAlignment::CENTER)
                       : nullptr;
    if (!label || label->usesFallbackFont()) {
        log::android(log::Priority::Error, "SceneSplash", "missing font %s; status text left out", font);
        return nullptr;
    }
    return label;
}

// Web text and slogan: rise into place while fading in, then a squash and a springy release.
void riseAndSettle(Sprite* s, float after) {
    // Slogan and web text may be missing, and a null sprite is simply skipped.
    if (!s) return;
    // The sprite must be placed 200 below its resting point with opacity 0. The spawn lasts as
    // long as its longer part, so the whole takes 0.25 + 0.1 + 0.5 = 0.85 s after the delay: the
    // slogan, started at 1.5, settles at 2.35.
    s->runAction(Sequence::create(DelayTime::create(after),
                                  Spawn::create(MoveBy::create(0.25f, Vec2(0.f, 200.f)), FadeIn::create(0.15f)),
                                  ScaleTo::create(0.1f, 1.f, 0.8f), EaseBackOut::create(ScaleTo::create(0.5f, 1.f))));
}

void slide(Sprite* s, float after, float duration, const Vec2& by) {
    if (!s) return;
    // Moves relative to the current place, so the caller sets the starting point and the end
    // follows from it.
    s->runAction(
        Sequence::create(DelayTime::create(after), EaseSineOut::create(MoveBy::create(duration, by))));
}

}  // namespace

Scene* SceneSplash::scene() { return ScreenScene::create<SceneSplash>(); }

SceneSplash::~SceneSplash() = default;

bool SceneSplash::init() {
    if (!Layer::init()) return false;
    RuvelAnalytics::logScreen("SceneSplash");
    RuvelAds::hideBanner();

    UserDefault* store = UserDefault::getInstance();
    const std::string version = GlobalVar::jniGetVersion();
    // With nothing stored, the default stands in for the old version. A first start at 1.0.0
    // therefore writes nothing, which is harmless for the flag, since init reads it with false as
    // its default.
    if (store->getStringForKey(kVersionKey, kDefaultVersion) != version) {
        store->setBoolForKey(kAssetLoadedKey, false);
        store->setStringForKey(kVersionKey, version);
    }

    // Loaded ahead of its cue 1.5 s into the sequence; finish unloads it again.
    RuvelAudio::preloadEffect(kBrandSound);

    const float w = GlobalVar::winSize.x, h = GlobalVar::winSize.y;
    const float c = w / 2.f;
    const float split = c - kSplitFromCentre;
    const float rel = GlobalVar::relativeSize.x, relY = GlobalVar::relativeSize.y;

    addChild(LayerColor::create(Color4B::WHITE), -1);

    // The two regions meet at the split and fill the screen: with w = 1024, c is 512 and split
    // 347, so the left one covers 0 to 347 and the right one is 677 wide and ends at 1024.
    // Pictures inside are cut off at the split and seem to slide out from behind it.
    ClippingNode* rightRegion = ClippingNode::create(Rect(split, 0.f, c + kSplitFromCentre, h));
    ClippingNode* leftRegion = ClippingNode::create(Rect(0.f, 0.f, split, h));
    addChild(rightRegion, 0);
    addChild(leftRegion, 0);

    // The sweeping lines, spaced at random; e ends as the start an eighth line would have.
    Random& random = Random::shared();
    float e = kFirstLineAt;
    for (int i = 0; i < kLines; ++i) {
        // Draw whether or not the picture exists, so the timeline never depends on it.
        const float y = static_cast<float>(GlobalVar::getRandom(184, 584));
        if (Sprite* line = splashPicture("GarisRuvel.png")) {
            line->setScale(1.f, 2.f);
            const float length = line->getBoundingBox().size.height;
            line->setPosition(-length, y);
            line->setRotation(90.f);
            line->setOpacity(155);
            line->setColor(Color3B(166, 166, 166));
            addChild(line, -1);
            // The fade begins 0.35 s into the 0.5 s sweep and ends with it, so the line is gone
            // when it reaches 1500.
            line->runAction(Sequence::create(
                DelayTime::create(e),
                Spawn::create(MoveTo::create(0.5f, Vec2(1500.f, y)),
                              Sequence::create(DelayTime::create(0.35f), FadeTo::create(0.15f, 0)))));
        }
        // Each gap is 0.2 to 0.4 s for draws from 0 to 1, so after seven lines e lies between 2.9
        // and 4.3. The main sequence below waits on this value.
        e += 0.2f + 0.2f * random.nextFloat01();
    }

    if (Sprite* divider = splashPicture("GarisRuvel.png")) {
        divider->setScale(1.f, 1.2f);
        divider->setPosition(split, 684.f);
        divider->setOpacity(0);
        // Drops from 684 to 384, the height of the logo and the words, and is in place at 0.35 s,
        // just as the logo starts to move.
        divider->runAction(Sequence::create(
            DelayTime::create(0.1f), Spawn::create(FadeIn::create(0.15f), EaseSineOut::create(MoveBy::create(
                                                                              0.25f, Vec2(0.f, -300.f))))));
        addChild(divider, 0);
    }
    if (Sprite* logo = splashPicture("LogoRuvel.png")) {
        logo->setPosition(c - 25.f, 384.f);
        leftRegion->addChild(logo);
        // From c - 25, right of the split and so outside its region, to c - 325 on the visible
        // side.
        slide(logo, 0.35f, 0.5f, Vec2(-300.f, 0.f));
    }
    const struct {
        const char* picture;
        float x;
    } words[] = {{"TextRuvel.png", c - 645.f}, {"TextStudio.png", c - 345.f}};
    for (const auto& word : words) {
        if (Sprite* s = splashPicture(word.picture)) {
            s->setPosition(word.x, 384.f);
            rightRegion->addChild(s);
            // Both words move together from 1 s to 1.5 s, ending at c + 5 and c + 305, to the
            // right of the split.
            slide(s, 1.f, 0.5f, Vec2(650.f, 0.f));
        }
    }
    // Anchored at the middle of the top edge before being placed, so their tops end at
    // 324 and 294.
    Sprite* slogan = splashPicture("TextSlogan.png");
    Sprite* web = splashPicture("TextWeb.png");
    const struct {
        Sprite* sprite;
        float x, y, after;
    } texts[] = {{slogan, c + 165.f, 94.f, 1.5f}, {web, c + 160.f, 124.f, 1.35f}};
    for (const auto& t : texts) {
        if (!t.sprite) continue;
        GlobalVar::setAnchor(t.sprite, Vec2::ANCHOR_MIDDLE_TOP);
        t.sprite->setPosition(t.x, t.y);
        t.sprite->setOpacity(0);
        addChild(t.sprite, 0);
        riseAndSettle(t.sprite, t.after);
    }

    // Panel and bar lie flat until the preload unfolds them.
    const Vec2 barAt(rel + 512.f, 180.f + relY);
    loadingBarPanel = splashPicture("LoadingBarPanel.png");
    if (loadingBarPanel) {
        loadingBarPanel->setPosition(barAt);
        loadingBarPanel->setScale(1.f, 0.f);
        addChild(loadingBarPanel, 0);
    }
    if (Sprite* barPicture = splashPicture("LoadingBar.png")) {
        loadingBar = ProgressTimer::create(barPicture);
        loadingBar->setType(ProgressTimer::Type::BAR);
        // Midpoint and change rate together make the bar fill from its left end in width only.
        loadingBar->setMidpoint(Vec2(0.f, 0.f));
        loadingBar->setBarChangeRate(Vec2(1.f, 0.f));
        loadingBar->setPercentage(0.f);
        loadingBar->setPosition(barAt);
        loadingBar->setScale(1.f, 0.f);
        addChild(loadingBar, 0);
    }

    labelStatus = statusLabel();
    if (labelStatus) {
        labelStatus->setPosition(rel + 512.f, 180.f);
        labelStatus->setTextColor(Color4B(127, 127, 127, 255));
        addChild(labelStatus, 25);
    }

    auto status = CallFunc::create([this] {
        // Shown only while the flag is false, which includes the first start after a version
        // change.
        if (labelStatus && !UserDefault::getInstance()->getBoolForKey(kAssetLoadedKey, false))
            labelStatus->setString("Initializing...");
    });
    // The delays add up: the sound plays at 1.5 s, the status comes at e + 1.75 and loading starts
    // at e + 2, between 4.9 and 6.3 s. The last line starts at least 0.2 s before e and sweeps for
    // 0.5 s, so it is finished before loading begins.
    runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] { playRazurOverez(); }),
                               DelayTime::create(e + 0.25f), status, DelayTime::create(0.25f),
                               CallFunc::create([this] { loadAsset(); })));
    return true;
}

void SceneSplash::playRazurOverez() { RuvelAudio::playEffect(kBrandSound); }

void SceneSplash::loadAsset() {
    if (labelStatus) labelStatus->setVisible(false);
    // The unfolding takes 0.15 s and the first loading step waits 0.16 s, so the bar is due to be
    // open before the first pack is loaded.
    for (Node* n : {static_cast<Node*>(loadingBarPanel), static_cast<Node*>(loadingBar)})
        if (n) n->runAction(EaseSineOut::create(ScaleTo::create(0.15f, 1.f)));

    const std::vector<std::string> sounds = {"sfx/zorvan", "sfx/crash", "sfx/cringLong"};
    const int firstSound = kTexturePacks;
    // Packs come first, then sounds. If kTexturePacks were 4, there would be 7 steps: 0 to 3 load
    // packs and 4 to 6 load sounds.
    const int steps = firstSound + static_cast<int>(sounds.size());
    SceneSplash* splash = this;
    for (int i = 0; i < steps; ++i) {
        // The lambda runs after loadAsset has returned, so it copies the sound list and the counts
        // instead of referring to locals.
        auto step = [i, steps, firstSound, sounds, splash] {
            if (i < firstSound) {
                char pack[32];
                std::snprintf(pack, sizeof pack, "ZorvanPelkaro-%d", i);
                RuvelRes::loadTexturePack(pack);
            } else if (static_cast<std::size_t>(i - firstSound) < sounds.size()) {
                RuvelAudio::preloadEffect(sounds[static_cast<std::size_t>(i - firstSound)]);
            }
            // Counts the step just done: with 7 steps the first shows about 14.3 percent and the
            // last 100.
            if (splash->loadingBar)
                splash->loadingBar->setPercentage(100.f / static_cast<float>(steps) * static_cast<float>(i + 1));
            // Only the last step queues finish, and the 0.2 s leave the full bar on screen for a
            // moment.
            if (i + 1 == steps)
                splash->runAction(
                    Sequence::create(DelayTime::create(0.2f), CallFunc::create([splash] { splash->finish(); })));
        };
        // The steps are 0.01 s apart, less than a frame at 60 Hz, so one frame may run more than
        // one of them.
        runAction(Sequence::create(DelayTime::create(0.16f + 0.01f * static_cast<float>(i)), CallFunc::create(step)));
    }
}

void SceneSplash::finish() {
    // The sound has played by now and this scene is its user, so it is released before the next
    // scene is requested.
    RuvelAudio::unloadEffect(kBrandSound);
    Director::getInstance()->replaceScene(TransitionFade::create(0.25f, SceneLoadingNew::scene()));
}

void SceneSplash::update(float) {
    // Stops the updates first, so that loadAsset is not called again on the next frame, which
    // would queue every loading step a second time.
    unscheduleUpdate();
    if (labelStatus) labelStatus->setVisible(false);
    loadAsset();
}
