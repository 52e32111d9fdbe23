/*
 * Builds a one-panel picture menu and turns a tap into a way out: the touch handler finds the
 * picture and stores its number in closingTarget, the bounce runs a frame later, and its end
 * starts the closing that reads that number.
 */
#include "lessons/LessonMenuScene.h"

#include "core/RuvelAudio.h"
#include "scene/Touch.h"
#include "sprites/Sprite.h"

using namespace engine;

bool LessonMenuScene::build(const Content& content, const std::vector<Binding>& bindings, Hooks lessonHooks) {
    if (!beginLesson(content.lesson, std::move(lessonHooks))) return false;
    _content = &content;
    panel = addPanelAndItems(content.items, {}, itemSprites);
    finishLesson(bindings);
    playOpening();
    return true;
}

void LessonMenuScene::playOpening() {
    frozen = true;
    slideButtonsIn();
    if (hooks.opening) hooks.opening();
    afterOpening();
}

bool LessonMenuScene::onTouchBegan(Touch* touch, Event*) {
    if (frozen) return false;
    const int hit = hitItem(itemSprites, touch->getLocation());
    if (hit < 0) return true;
    // As in the explore kind: the way out is taken at the tap.
    Sprite* item = itemSprites[static_cast<std::size_t>(hit)];
    // Index 1 in itemSprites is picture 2, so closingTarget becomes 2; a refused hit leaves it
    // unchanged.
    if (startAtHit(item, [this, item] { aniTouch(item); })) closingTarget = hit + 1;
    return true;
}

void LessonMenuScene::aniTouch(Node* node) {
    frozen = true;
    RuvelAudio::playEffect(kTouchSound, false);
    pulse(node, _content->pulse, [this] { playClosing(); });
}
