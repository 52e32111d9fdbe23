#include "lessons/LessonExploreScene.h"

#include "core/CustomVar.h"
#include "core/RuvelAudio.h"
#include "scene/Touch.h"
#include "sprites/Sprite.h"

using namespace engine;

bool LessonExploreScene::build(const Content& content, const std::vector<Binding>& bindings, Hooks lessonHooks) {
    if (!beginLesson(content.lesson, std::move(lessonHooks))) return false;
    _content = &content;
    panel = addPanelAndItems(content.items, content.addOrder, itemSprites);
    finishLesson(bindings);
    playOpening();
    return true;
}

void LessonExploreScene::playOpening() {
    frozen = true;
    // Mode opens the page scene at the first page.
    CustomVar::page = 1;
    slideButtonsIn();
    if (hooks.opening) hooks.opening();
    afterOpening();
}

bool LessonExploreScene::onTouchBegan(Touch* touch, Event*) {
    if (frozen) return false;
    const int hit = hitItem(itemSprites, touch->getLocation());
    if (hit < 0) return true;
    // The way out is taken now, not when the bounce starts a frame later: a second item
    // or the back key in between must not start another.
    Sprite* item = itemSprites[static_cast<std::size_t>(hit)];
    if (!startAtHit(item, [this, item] { aniTouch(item); })) return true;
    CustomVar::page = hit + 1;
    closingTarget = kItemTarget;
    return true;
}

void LessonExploreScene::aniTouch(Node* node) {
    frozen = true;
    closingTarget = kItemTarget;
    RuvelAudio::playEffect(kTouchSound, false);
    pulse(node, _content->pulse, [this] { playClosing(); });
}
