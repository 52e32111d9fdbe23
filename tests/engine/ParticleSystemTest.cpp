/*
 * Steps particle systems through fixed time slices and checks the live counts, the quads handed
 * out for drawing, the texture coordinates and the recorded draw calls. Tests mostly call update
 * directly, so an expected count follows from rate times seconds; the scheduling test goes through
 * the Director's main loop instead. The fixture reseeds the shared random generator and captures
 * the log around each test. Corners and texture coordinates share one order: bottom-left,
 * bottom-right, top-left, top-right.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/Director.h"
#include "base/Log.h"
#include "base/Random.h"
#include "particles/ParticleSystem.h"
#include "render/NullRenderer.h"
#include "scene/Scene.h"
#include "sprites/SpriteFrame.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"
#include "support/FixturePack.h"

using namespace engine;

namespace {

constexpr float kEps = 1e-3f;

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::startCapture();
        log::clearCaptured();
        Random::shared().seed(1234);
    }
    void TearDown() override {
        // The generator is shared and outlives the test, so a script left in it would feed
        // whichever test runs next.
        Random::shared().clearScript();
        log::stopCapture();
        log::clearCaptured();
    }
    // Long-lived particles standing still, so counts show emission alone.
    static ParticleSystem* steady(float rate, unsigned total = 1000) {
        ParticleSystem* ps = ParticleSystem::create();
        ps->setEmissionRate(rate);
        ps->setTotalParticles(total);
        // The longest run on this life is 25 s, so deaths stay out of the counts unless a test
        // sets a shorter life.
        ps->setLife(1000.f);
        return ps;
    }
    static std::vector<ParticleQuad> quadsOf(const ParticleSystem& ps) {
        std::vector<ParticleQuad> out;
        ps.collectParticles(out);
        return out;
    }
    static void frames(int count) {
        for (int i = 0; i < count; ++i) Director::getInstance()->mainLoop(1.f / 60.f);
    }

    testsupport::ScopedAssets assets;
};

}  // namespace

// ---------------------------------------------------------------- emission

TEST_F(ParticleSystemTest, EmitsAtItsRateOverTime) {
    struct Case {
        float rate;
        float step;
        std::vector<std::size_t> counts;  // after each step
    };
    // Fractions of a particle carry over between steps. At 10 per second a 0.25 s step owes 2.5,
    // so totals of 2.5, 5, 7.5 and 10 show as 2, 5, 7 and 10. At 0.5 per second a 0.5 s step owes
    // a quarter, so particles come on the fourth and eighth steps.
    const Case cases[] = {
        {4.f, 0.25f, {1, 2, 3, 4, 5}},
        {10.f, 0.25f, {2, 5, 7, 10}},
        {0.5f, 0.5f, {0, 0, 0, 1, 1, 1, 1, 2}},
        {0.f, 1.f, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        ParticleSystem* ps = steady(c.rate);
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            ps->update(c.step);
            EXPECT_EQ(ps->getParticleCount(), c.counts[i]) << "after step " << i + 1;
        }
        EXPECT_TRUE(ps->isActive());  // endless by default
    }
}

// A rate of 100 over 0.5 s owes 50 particles, but ten fill the pool. The 0.4 s life is shorter
// than the step, so deaths must be handled before emission for the second update to refill the
// pool.
TEST_F(ParticleSystemTest, PoolCapLimitsLiveParticles) {
    ParticleSystem* ps = steady(100.f, 10);
    ps->setLife(0.4f);
    ps->update(0.5f);
    EXPECT_EQ(ps->getParticleCount(), 10u);
    EXPECT_TRUE(ps->isFull());
    ps->update(0.5f);  // all ten die; fifty more are owed, ten fit
    EXPECT_EQ(ps->getParticleCount(), 10u);
    // Lowering the cap drops surplus live particles at once, without waiting for an update.
    ps->setTotalParticles(4);
    EXPECT_EQ(ps->getParticleCount(), 4u);
    EXPECT_EQ(ps->getTotalParticles(), 4u);

    // Time spent full is not saved up for a burst when the cap rises.
    ParticleSystem* capped = steady(10.f, 2);
    capped->update(1.f);
    EXPECT_EQ(capped->getParticleCount(), 2u);
    capped->setTotalParticles(100);
    // The first second owed ten and placed two. This 0.25 s owes 2.5 and adds two, making four;
    // had the other eight been kept, the count would jump to twelve.
    capped->update(0.25f);
    EXPECT_EQ(capped->getParticleCount(), 4u);
}

// Three steps reach 0.75 s, still inside the 1 s duration; the fourth reaches it and ends
// emission. Particles born in the later steps are then younger than 0.6 s, so some are alive, and
// the following full second outlasts them.
TEST_F(ParticleSystemTest, DurationEndsTheEmissionAndParticlesPlayOut) {
    ParticleSystem* ps = steady(4.f);
    ps->setDuration(1.f);
    ps->setLife(0.6f);
    for (int i = 0; i < 3; ++i) ps->update(0.25f);
    EXPECT_TRUE(ps->isActive());
    ps->update(0.25f);
    EXPECT_FALSE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 0u);
    ps->update(1.f);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    ps->update(1.f);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_FALSE(ps->isActive());

    ParticleSystem* endless = steady(4.f);
    endless->setDuration(ParticleSystem::kDurationInfinity);
    for (int i = 0; i < 100; ++i) endless->update(0.25f);
    EXPECT_TRUE(endless->isActive());
}

// Stopping halts emission but keeps the live particles, while resetting empties the pool, zeroes
// the elapsed time and emits again. The stopped second leaves nothing owed: 0.25 s after the reset
// gives one particle at 4 per second.
TEST_F(ParticleSystemTest, StopAndResetSystem) {
    ParticleSystem* ps = steady(4.f);
    ps->update(1.f);
    EXPECT_EQ(ps->getParticleCount(), 4u);
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    ps->update(1.f);
    EXPECT_EQ(ps->getParticleCount(), 4u);  // nothing new; the live ones stay
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getElapsed(), 0.f);
    ps->update(0.25f);
    EXPECT_EQ(ps->getParticleCount(), 1u);
}

// ---------------------------------------------------------------- each particle

TEST_F(ParticleSystemTest, ParticlesMoveGrowAndSpinOverTheirLife) {
    ParticleSystem* ps = steady(1000.f, 1);
    ps->setLife(2.f);
    ps->setSourcePosition(Vec2(5, 5));
    ps->setAngle(0.f);
    ps->setSpeed(100.f);
    ps->setStartSize(10.f);
    ps->setEndSize(30.f);
    ps->setEndSpin(90.f);
    // The rate owes ten particles here but the pool holds one. A newborn does not move in its own
    // step, so the source position and start size come back exact.
    ps->update(0.01f);  // emits the one particle at the source
    auto q = quadsOf(*ps);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].position, Vec2(5, 5));
    EXPECT_EQ(q[0].size, 10.f);
    // One second is half of the 2 s life: x is 5 + 100 = 105, size is midway from 10 to 30, and
    // rotation is half of 90.
    ps->update(1.f);
    q = quadsOf(*ps);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].position.x, 105.f, kEps);
    EXPECT_NEAR(q[0].position.y, 5.f, kEps);
    EXPECT_NEAR(q[0].size, 20.f, kEps);
    EXPECT_NEAR(q[0].rotation, 45.f, kEps);

    // Gravity pulls; an end size of kStartSizeEqualToEndSize keeps the start size.
    ParticleSystem* falling = steady(1000.f, 1);
    falling->setAngle(90.f);
    falling->setSpeed(0.f);
    falling->setGravity(Vec2(0, -10));
    falling->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
    falling->update(0.01f);
    falling->update(1.f);
    q = quadsOf(*falling);
    ASSERT_EQ(q.size(), 1u);
    // Velocity takes the gravity before the position moves, so a single 1 s step gives -10 * 1 =
    // -10, where the exact curve would give -5. Splitting the step would change this number.
    EXPECT_NEAR(q[0].position.y, -10.f, kEps);
    EXPECT_EQ(q[0].size, 16.f);
}

TEST_F(ParticleSystemTest, ColoursBeyondOneAreKeptAndClampedOnlyWhenDrawn) {
    ParticleSystem* ps = steady(1000.f, 1);
    ps->setLife(1.f);
    ps->setStartColor(Color4F(2.f, 0.5f, -1.f, 3.f));
    ps->setEndColor(Color4F(-1.f, 0.5f, 2.f, 1.f));
    EXPECT_EQ(ps->getStartColor(), Color4F(2.f, 0.5f, -1.f, 3.f));
    ps->update(0.01f);
    struct Step {
        float dt;
        Color4B color;
    };
    // Halfway both ends have come back into range; the colour was never clamped on the way.
    const Step steps[] = {
        {0.f, Color4B(255, 128, 0, 255)},
        {0.5f, Color4B(128, 128, 128, 255)},
        {0.25f, Color4B(0, 128, 255, 255)},
    };
    // Three quarters through life red is 2 - 3 * 0.75 = -0.25 and blue is -1 + 3 * 0.75 = 1.25,
    // drawn as 0 and 255. Clamping the end colours first would give 64 and 191 there, so the last
    // step is the one that tells the two apart.
    for (const Step& s : steps) {
        ps->update(s.dt);
        auto q = quadsOf(*ps);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].color, s.color) << "after a step of " << s.dt;
    }

    // The node's opacity and colour multiply the draw colour.
    ps->setOpacity(128);
    ps->setColor(Color3B(255, 0, 255));
    auto q = quadsOf(*ps);
    ASSERT_EQ(q.size(), 1u);
    // The zero green of the tint wipes out the 128, and alpha 255 scales down to 128.
    EXPECT_EQ(q[0].color, Color4B(0, 0, 255, 128));
}

// Half the size is 2, so the flat corners lie 2 either side of (10, 20). Rotation is in degrees
// and moves the corner positions, not their order in the array.
TEST_F(ParticleSystemTest, QuadCornersTurnClockwise) {
    ParticleQuad q;
    q.position = Vec2(10, 20);
    q.size = 4.f;
    const auto flat = q.corners();
    const Vec2 expectedFlat[4] = {{8, 18}, {12, 18}, {8, 22}, {12, 22}};
    q.rotation = 90.f;  // the bottom-left corner swings up to the top-left
    const auto turned = q.corners();
    const Vec2 expectedTurned[4] = {{8, 22}, {8, 18}, {12, 22}, {12, 18}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(flat[i].x, expectedFlat[i].x, kEps) << i;
        EXPECT_NEAR(flat[i].y, expectedFlat[i].y, kEps) << i;
        EXPECT_NEAR(turned[i].x, expectedTurned[i].x, kEps) << i;
        EXPECT_NEAR(turned[i].y, expectedTurned[i].y, kEps) << i;
    }
}

// ---------------------------------------------------------------- presets

TEST_F(ParticleSystemTest, PresetsLookLikeTheirNames) {
    ParticleSystem* sun = ParticleSystem::createWithPreset("sun");
    ParticleSystem* fireworks = ParticleSystem::createWithPreset("fireworks");
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(fireworks, nullptr);
    EXPECT_TRUE(sun->isBlendAdditive());
    EXPECT_TRUE(fireworks->isBlendAdditive());
    EXPECT_EQ(sun->getDuration(), ParticleSystem::kDurationInfinity);
    EXPECT_GT(fireworks->getDuration(), 0.f);
    EXPECT_GT(sun->getGravity().y, 0.f);        // the glow rises
    EXPECT_LT(fireworks->getGravity().y, 0.f);  // sparks fall back

    auto meanY = [](const std::vector<ParticleQuad>& quads) {
        float sum = 0.f;
        for (const auto& q : quads) sum += q.position.y;
        return quads.empty() ? 0.f : sum / static_cast<float>(quads.size());
    };
    auto run = [](ParticleSystem* ps, int count) {
        for (int i = 0; i < count; ++i) ps->update(1.f / 60.f);
    };

    run(fireworks, 24);  // 0.4 s: the burst is over and flying up
    EXPECT_FALSE(fireworks->isActive());
    const std::size_t burst = fireworks->getParticleCount();
    EXPECT_GT(burst, 100u);
    const float early = meanY(quadsOf(*fireworks));
    EXPECT_GT(early, 20.f);
    // The checks fall at 0.4, 1.0, 1.5 and 4.5 s. The mean height at 1.5 s must be below that at
    // 1.0 s, and by 4.5 s the last spark has died.
    run(fireworks, 36);
    const float later = meanY(quadsOf(*fireworks));
    run(fireworks, 30);
    EXPECT_LT(meanY(quadsOf(*fireworks)), later);  // coming back down
    run(fireworks, 180);
    EXPECT_EQ(fireworks->getParticleCount(), 0u);

    run(sun, 600);
    EXPECT_TRUE(sun->isActive());
    EXPECT_GT(sun->getParticleCount(), 0u);
    EXPECT_LE(sun->getParticleCount(), sun->getTotalParticles());

    // Warm: every sun particle runs red over green over blue. The sparks spread in hue.
    for (const auto& q : quadsOf(*sun)) {
        EXPECT_GE(q.color.r, q.color.g);
        EXPECT_GE(q.color.g, q.color.b);
    }
    ParticleSystem* again = ParticleSystem::createWithPreset("fireworks");
    run(again, 10);
    bool blueish = false;
    for (const auto& q : quadsOf(*again)) blueish = blueish || q.color.b > q.color.r;
    EXPECT_TRUE(blueish);

    // Emptied first so that the single entry expected below can come from the unknown preset
    // alone.
    log::clearCaptured();
    EXPECT_EQ(ParticleSystem::createWithPreset("rain"), nullptr);
    ASSERT_EQ(log::captured().size(), 1u);
    EXPECT_NE(log::captured()[0].text.find("rain"), std::string::npos);
}

TEST_F(ParticleSystemTest, SeededRunsReplayExactly) {
    auto runOnce = []() {
        // Seeding comes before the preset is created, so random draws made during creation would
        // repeat as well.
        Random::shared().seed(99);
        ParticleSystem* ps = ParticleSystem::createWithPreset("fireworks");
        for (int i = 0; i < 20; ++i) ps->update(1.f / 60.f);
        std::vector<ParticleQuad> out;
        ps->collectParticles(out);
        return out;
    };
    const auto a = runOnce();
    const auto b = runOnce();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].size, b[i].size);
        EXPECT_EQ(a[i].rotation, b[i].rotation);
        EXPECT_EQ(a[i].color, b[i].color);
    }
}

// ---------------------------------------------------------------- scheduling and texture

TEST_F(ParticleSystemTest, RunsOnItsOwnScheduleUntilUnscheduled) {
    Director::getInstance()->runWithScene(Scene::create());
    frames(1);
    Scene* scene = Director::getInstance()->getRunningScene();
    ParticleSystem* ps = steady(60.f);
    scene->addChild(ps);
    // At 60 per second each counted frame emits one particle, so eleven frames give ten.
    frames(11);  // the first frame after scheduling only starts its clock
    EXPECT_EQ(ps->getParticleCount(), 10u);
    ps->unscheduleAllCallbacks();
    frames(10);
    EXPECT_EQ(ps->getParticleCount(), 10u);

    // A finished burst can take itself away.
    RefPtr<ParticleSystem> burst = ParticleSystem::createWithPreset("fireworks");
    // The RefPtr keeps the burst alive once the scene lets go of it, so its parent can still be
    // read. After 60 frames emission is over but sparks remain, and it stays attached; removal
    // waits for the last one.
    burst->setAutoRemoveOnFinish(true);
    scene->addChild(burst.get());
    frames(60);
    EXPECT_EQ(burst->getParent(), scene);
    frames(240);
    EXPECT_EQ(burst->getParent(), nullptr);
    EXPECT_EQ(burst->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, TextureFromASpriteFrame) {
    ASSERT_TRUE(testsupport::writeFixturePng(assets.root() + "sparks.png", 40, 20));
    Texture2D* sheet = TextureCache::getInstance()->addImage("sparks.png");
    ASSERT_NE(sheet, nullptr);
    ParticleSystem* ps = ParticleSystem::createWithPreset("sun");
    // No texture: the whole (absent) texture's coordinates.
    const auto whole = ps->getTextureCoords();
    EXPECT_EQ(whole[0], Vec2(0, 1));
    EXPECT_EQ(whole[3], Vec2(1, 0));

    ps->setSpriteFrame(SpriteFrame::create(sheet, Rect(20, 0, 8, 4), true, Vec2::ZERO, Size(8, 4)));
    EXPECT_EQ(ps->getTexture(), sheet);
    EXPECT_EQ(ps->getTextureRect(), Rect(20, 0, 8, 4));
    EXPECT_TRUE(ps->isTextureRectRotated());
    // A rotated rect gives the upright size, so 8 x 4 covers 4 x 8 texels of the 40 x 20 sheet: u
    // runs from 20/40 = 0.5 to 24/40 = 0.6, v from 0 to 8/20 = 0.4. Going from bottom-left to
    // bottom-right therefore changes v.
    const auto turned = ps->getTextureCoords();
    EXPECT_EQ(turned[0], Vec2(0.5f, 0.f));
    EXPECT_EQ(turned[1], Vec2(0.5f, 0.4f));
    EXPECT_EQ(turned[2], Vec2(0.6f, 0.f));
    EXPECT_EQ(turned[3], Vec2(0.6f, 0.4f));

    // This call also clears the rotated flag. The bottom-left sits at v = 10/20 = 0.5, as v grows
    // downward.
    ps->setTextureWithRect(sheet, Rect(0, 0, 20, 10));
    EXPECT_FALSE(ps->isTextureRectRotated());
    const auto plain = ps->getTextureCoords();
    EXPECT_EQ(plain[0], Vec2(0.f, 0.5f));
    EXPECT_EQ(plain[3], Vec2(0.5f, 0.f));
}

// ---------------------------------------------------------------- drawing

TEST_F(ParticleSystemTest, DrawsOneQuadPerParticleInWorldSpaceWithItsBlend) {
    ParticleSystem* ps = steady(4.f);
    ps->setPosition(100.f, 50.f);
    ps->update(0.6f);
    ASSERT_EQ(ps->getParticleCount(), 2u);
    for (bool additive : {true, false}) {
        ps->setBlendAdditive(additive);
        // A new renderer for each blend mode, so its call list holds this draw alone.
        NullRenderer renderer;
        renderer.beginFrame(FrameSetup{});
        ps->draw(renderer, ps->getNodeToParentTransform());
        const auto quads = quadsOf(*ps);
        ASSERT_EQ(renderer.calls().size(), quads.size());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const DrawCall& call = renderer.calls()[i];
            EXPECT_EQ(call.blend, additive ? Blend::Additive : Blend::Alpha);
            const auto corners = quads[i].corners();
            // Quads are in the system's own space; the transform passed to draw adds the node
            // position (100, 50).
            EXPECT_NEAR(call.quad.v[0].position.x, corners[0].x + 100.f, 1e-3);
            EXPECT_NEAR(call.quad.v[0].position.y, corners[0].y + 50.f, 1e-3);
            EXPECT_EQ(call.quad.v[3].color, quads[i].color);
        }
    }
}
