#include "flow/SceneLoadingNew.h"

#include "app/Director.h"
#include "base/Log.h"
#include "core/GlobalVar.h"
#include "core/RuvelAnalytics.h"
#include "core/RuvelAudio.h"
#include "core/RuvelRes.h"
#include "flow/SceneMenu.h"
#include "flow/ScreenScene.h"
#include "particles/ParticleSystem.h"
#include "scene/ActionEase.h"
#include "scene/ActionInstant.h"
#include "scene/ActionInterval.h"
#include "scene/Transition.h"
#include "sprites/Sprite.h"
#include "storage/UserDefault.h"

using namespace engine;

namespace {

const char* const kUsageKey = "USAGE";
const char* const kParticlePicture = "PanelBintang.png";

// One of the two particle bursts around the title.
struct Burst {
    const char* sound;
    const char* preset;
    float speed;
    float scale;
    Vec2 positionVariance;
    // Seconds, read as life plus or minus variance: the sun's particles last 0.25 to 3.25 s, the
    // fireworks' 0 to 1.5 s.
    float life, lifeVariance;
    // Seconds of emission; the preset's own (endless) when negative.
    float duration;
};
const Burst kSun{"sfx/crash", "sun", 170.f, 0.5f, {400.f, 100.f}, 1.75f, 1.5f, -1.f};
const Burst kFireworks{"sfx/cringLong", "fireworks", 40.f, 2.f, {100.f, 40.f}, 0.75f, 0.75f, 0.25f};

void reportMissing(const char* what, const char* name) {
    log::android(log::Priority::Error, "SceneLoadingNew", "missing %s %s; left out", what, name);
}

// A missing picture is left out and reported; the intro goes on without it.
Sprite* picture(const char* name) {
    Sprite* s = RuvelRes::createSprite(name);
    if (!s) reportMissing("picture", name);
    return s;
}

void burst(Layer* layer, const Burst& b, const Vec2& at) {
    // Comes before the preset check, so the sound plays even when the particles are missing.
    RuvelAudio::playEffect(b.sound);
    ParticleSystem* p = ParticleSystem::createWithPreset(b.preset);
    if (!p) {
        reportMissing("particle preset", b.preset);
        return;
    }
    // The sprite only lends its frame and is not added to the layer; without it the burst keeps
    // the preset's look.
    if (Sprite* star = picture(kParticlePicture)) p->setSpriteFrame(star->getSpriteFrame());
    // 0.5 plus or minus 0.5 spreads each colour channel over 0 to 1, giving random tints.
    p->setStartColor(Color4F(0.5f, 0.5f, 0.5f, 1.f));
    p->setStartColorVar(Color4F(0.5f, 0.5f, 0.5f, 1.f));
    // Above 1 on purpose: the particles stay white-hot for a while before they fade.
    p->setEndColor(Color4F(2.2f, 2.2f, 2.2f, 1.f));
    p->setEndColorVar(Color4F(2.2f, 2.2f, 2.2f, 1.f));
    p->setStartSpinVar(180.f);
    p->setSpeed(b.speed);
    p->setScale(b.scale);
    p->setPosVar(b.positionVariance);
    p->setLife(b.life);
    p->setLifeVar(b.lifeVariance);
    if (b.duration >= 0.f) p->setDuration(b.duration);
    p->setBlendAdditive(true);
    p->setPosition(at);
    layer->addChild(p, 0);
}

}  // namespace

Scene* SceneLoadingNew::scene() { return ScreenScene::create<SceneLoadingNew>(); }

SceneLoadingNew::~SceneLoadingNew() = default;

bool SceneLoadingNew::init() {
    if (!Layer::init()) return false;
    // One step, so two games starting on one store count both starts.
    UserDefault::getInstance()->changeIntegerForKey(kUsageKey, 0, [](int usage) { return usage + 1; });
    RuvelAnalytics::logScreen("SceneLoadingNew");

    const Size window = Director::getInstance()->getWinSize();
    const float cx = window.width / 2.f, cy = window.height / 2.f;
    const float rel = GlobalVar::relativeSize.x;

    Sprite* sky = picture("SceneLoading/BGSceneLoading.png");
    Sprite* upper = picture("SceneLoading/AwanAtas.png");
    Sprite* lower = picture("SceneLoading/AwanBawah.png");
    if (sky) sky->setPosition(cx, cy);
    // The banks overlap in the band around the centre line and hide the middle.
    if (upper) {
        upper->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
        upper->setPosition(cx, cy - 140.f);
    }
    if (lower) {
        lower->setAnchorPoint(Vec2::ANCHOR_MIDDLE_TOP);
        lower->setPosition(cx, cy + 140.f);
    }
    for (Sprite* s : {sky, upper, lower})
        if (s) addChild(s, 0);

    const struct {
        Sprite* bank;
        float dy;
    } parting[] = {{upper, 325.f}, {lower, -325.f}};
    for (const auto& p : parting)
        if (p.bank)
            p.bank->runAction(Sequence::create(DelayTime::create(0.25f),
                                               EaseBackOut::create(MoveBy::create(1.75f, Vec2(0.f, p.dy)))));
    RuvelAudio::playEffect("sfx/wind");

    const Vec2 titleAt(rel + 512.f, 384.f);
    Sprite* title = picture("Title.png");
    if (title) {
        title->setPosition(titleAt);
        title->setScale(0.f);
        addChild(title, 0);
        title->runAction(Sequence::create(DelayTime::create(2.25f),
                                          EaseElasticOut::create(RotateBy::create(1.f, 360.f), 0.3f)));
    }

    // Without a title the course runs on the layer, with waits in place of its scaling.
    Node* host = title ? static_cast<Node*>(title) : this;
    auto onTitle = [title](ActionInterval* a) -> FiniteTimeAction* {
        return title ? a : DelayTime::create(a->getDuration());
    };
    host->runAction(Sequence::create(
        DelayTime::create(2.25f), CallFunc::create([this, titleAt] { burst(this, kSun, titleAt); }),
        onTitle(ScaleTo::create(0.25f, 1.f)), CallFunc::create([title] {
            RuvelAudio::playEffect("sfx/zorvan");
            // In front of both bursts from here on; until now the sun drew over it.
            if (title) title->setLocalZOrder(10);
        }),
        CallFunc::create([this, titleAt] { burst(this, kFireworks, titleAt); }),
        onTitle(EaseElasticOut::create(ScaleTo::create(0.75f, 0.8f), 0.3f)), DelayTime::create(4.f),
        CallFunc::create([] {
            Director::getInstance()->replaceScene(TransitionFade::create(0.25f, SceneMenu::scene()));
        })));
    return true;
}
