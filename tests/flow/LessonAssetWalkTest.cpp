// Walks the lessons of the pillars of faith, the angels, the Arabic letters and numerals,
// the prophets with the five of firm resolve and the caliphs on the generated asset pack:
// every item tapped, so every page is built and every item's sound and voice asked for,
// and the narration of the five played to its end. Whatever they asked for and the pack
// lacks fails here.

#include <filesystem>
#include <string>

#include "app/Director.h"
#include "base/FileUtils.h"
#include "base/MissingAssets.h"
#include "core/GameFixture.h"
#include "lessons/LessonExploreScene.h"
#include "lessons/LessonPageScene.h"
#include "lessons/Scene2RukunIman1.h"
#include "lessons/Scene3MalaikatdanTugasnya1.h"
#include "lessons/Scene4HurufArab1.h"
#include "lessons/Scene5AngkaArab1.h"
#include "lessons/Scene6Nabi1.h"
#include "lessons/Scene7NabiUlulAzmi.h"
#include "lessons/Scene8KhulafaurRasyidin1.h"
#include "scene/Scene.h"
#include "sprites/Sprite.h"
#include "ui/MenuItem.h"

using namespace engine;

namespace {

class LessonAssetWalkTest : public GameTest {
protected:
    void show(Scene* scene) {
        if (h->scene())
            Director::getInstance()->replaceScene(scene);
        else
            Director::getInstance()->runWithScene(scene);
        h->frames(2);
    }
    static Vec2 centreOf(const Node* n) {
        const Rect box = n->getBoundingBox();
        return {box.getMidX(), box.getMidY()};
    }
};

TEST_F(LessonAssetWalkTest, EveryPictureAndSoundTheTopicLessonsAskForIsInThePack) {
    ASSERT_TRUE(std::filesystem::is_regular_file(std::string(ZP_ASSET_ROOT) + ".assetgen-stamp"))
        << "the asset pack is not generated; build the `assets` target";
    FileUtils::getInstance().setAssetRoot(ZP_ASSET_ROOT);
    GlobalVar::winSize = Vec2(1366.f, 768.f);
    GlobalVar::relativeSize = Vec2(171.f, 0.f);
    for (int i = 0; i < 13; ++i) RuvelRes::loadTexturePack("ZorvanPelkaro-" + std::to_string(i));
    MissingAssets::clear();

    Scene* (*const topics[])() = {&Scene2RukunIman1::scene, &Scene3MalaikatdanTugasnya1::scene,
                                  &Scene4HurufArab1::scene, &Scene5AngkaArab1::scene,
                                  &Scene6Nabi1::scene,      &Scene8KhulafaurRasyidin1::scene};
    for (Scene* (*topic)() : topics) {
        for (std::size_t k = 0;; ++k) {
            show(topic());
            auto* explore = h->layerAs<LessonExploreScene>();
            ASSERT_NE(explore, nullptr);
            SCOPED_TRACE(explore->getDescription() + " item " + std::to_string(k + 1));
            if (k >= explore->itemSprites.size()) break;
            // The question of the pillars of faith comes before the first tap.
            if (k == 0) h->seconds(2.0);
            h->tap(centreOf(explore->itemSprites[k]));
            ASSERT_TRUE(h->runUntil([this] { return h->layerAs<LessonPageScene>() != nullptr; }, 3.0));
            auto* pages = h->layerAs<LessonPageScene>();
            ASSERT_EQ(pages->currentPage(), static_cast<int>(k));
        }
    }

    // The five of firm resolve, reached through the prophets' button, to the end of the
    // narration and one tap on each prophet.
    show(Scene6Nabi1::scene());
    auto* prophets = h->layerAs<Scene6Nabi1>();
    ASSERT_NE(prophets, nullptr);
    h->tap(centreOf(prophets->buttonUlulAzmi));
    ASSERT_TRUE(h->runUntil([this] { return h->layerAs<Scene7NabiUlulAzmi>() != nullptr; }, 3.0));
    auto* five = h->layerAs<Scene7NabiUlulAzmi>();
    ASSERT_TRUE(h->runUntil([five] { return five->questFinished; }, 40.0));
    for (Sprite* p : five->prophetSprites) {
        h->tap(centreOf(p));
        ASSERT_TRUE(h->runUntil([five] { return !five->frozen; }, 2.0));
    }

    for (const auto& e : MissingAssets::entries())
        ADD_FAILURE() << "missing " << MissingAssets::kindName(e.kind) << ": " << e.name;
}

}  // namespace
