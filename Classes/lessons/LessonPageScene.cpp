/*
 * Lays out one panel and one node per array for every page, and lets the pager move them all
 * together. Next and Previous are checked against the pager's target page, while taps, button
 * visibility and the delayed page sound go by where the nodes really stand. The two differ while a
 * slide is under way. The content table is kept by pointer, so it has to outlive the scene.
 */
#include "lessons/LessonPageScene.h"

#include <string>
#include "core/CustomVar.h"
#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "scene/ActionInterval.h"
#include "scene/Touch.h"
#include "sprites/Sprite.h"
#include "ui/MenuItem.h"

using namespace engine;

bool LessonPageScene::build(const Content& content, const std::vector<Binding>& bindings, Hooks lessonHooks) {
    if (!beginLesson(content.lesson, std::move(lessonHooks))) return false;
    _content = &content;
    // Has to come before the first add, which places each node from this step and target. With a
    // width of 1024 and start page 3, page index 0 rests 2048 left of the centre.
    _pager.reset(LessonPager::Axis::X, visibleWidth, content.start == Start::First ? 1 : CustomVar::page);

    // A negative count becomes zero here, since the cast alone would turn it into a huge size.
    const auto pages = static_cast<std::size_t>(content.pages > 0 ? content.pages : 0);
    pagePanels.assign(pages, nullptr);
    pageSprites.assign(content.arrays.size(), std::vector<Sprite*>(pages, nullptr));
    auto add = [this](Sprite* s, int page, float baseX, float y, float scale) {
        _pager.add(s, page, {rel + baseX, y});
        s->setScale(scale);
        addChild(s, 1);
        return s;
    };
    for (std::size_t i = 0; i < pages; ++i) {
        const int page = static_cast<int>(i);
        pagePanels[i] = add(picture("PanelDialog.png"), page, 512.f, content.panelY, 1.f);
        for (std::size_t a = 0; a < content.arrays.size(); ++a) {
            const PageArray& array = content.arrays[a];
            // Names are matched by page index; pages beyond the end of `named` fall back to the
            // numbered picture.
            const std::string name = i < array.named.size()
                                         ? std::string(array.named[i] ? array.named[i] : "")
                                         : lessonName(array.picture, numberOf(page + 1));
            pageSprites[a][i] = add(picture(name), page, array.at.x, array.at.y, array.scale);
        }
    }

    finishLesson(bindings);
    playOpening();
    return true;
}

void LessonPageScene::playOpening() {
    frozen = true;
    if (_content->openingSound) playPageSound(_pager.target());
    slideButtonsIn();
    checkPage();
    if (hooks.opening) hooks.opening();
    afterOpening();
}

// ---------------------------------------------------------------- pages

Sprite* LessonPageScene::checked(int page) const {
    // With no pages the last index is -1, so this returns null and checkPage leaves the buttons
    // alone.
    if (page < 0 || page >= static_cast<int>(pagePanels.size())) return nullptr;
    const auto i = static_cast<std::size_t>(page);
    const int array = _content->checkArray;
    if (array >= 0 && static_cast<std::size_t>(array) < pageSprites.size())
        return pageSprites[static_cast<std::size_t>(array)][i];
    return pagePanels[i];
}

int LessonPageScene::currentPage() const {
    for (std::size_t i = 0; i < pagePanels.size(); ++i)
        if (pagePanels[i]->getPositionX() == centre()) return static_cast<int>(i);
    return -1;
}

void LessonPageScene::checkPage() {
    Sprite* first = checked(0);
    Sprite* last = checked(static_cast<int>(pagePanels.size()) - 1);
    if (!first || !last) return;
    const float c = centre();
    // On page 2 of 3 the first page is left of the centre and the last is right of it, so both
    // buttons show. Enabling also undoes the disabling done by next and previous.
    if (buttonPrevious && first->getPositionX() < c) {
        buttonPrevious->setEnabled(true);
        buttonPrevious->setVisible(true);
    }
    if (buttonNext && last->getPositionX() > c) {
        buttonNext->setEnabled(true);
        buttonNext->setVisible(true);
    }
    if (buttonPrevious && first->getPositionX() == c) buttonPrevious->setVisible(false);
    if (buttonNext && last->getPositionX() == c) buttonNext->setVisible(false);
}

bool LessonPageScene::next() {
    if (frozen) return false;
    RuvelAudio::playEffect(kTouchSound, false);
    // The target is 1-based: on page 5 of 5 the touch sound has played, but nothing slides.
    if (_pager.target() >= static_cast<int>(pagePanels.size())) return false;
    // Stays disabled until checkPage runs at the end of a slide and finds a later page still to
    // the right.
    if (buttonNext) buttonNext->setEnabled(false);
    slide(1);
    return true;
}

bool LessonPageScene::previous() {
    if (frozen) return false;
    RuvelAudio::playEffect(kTouchSound, false);
    if (_pager.target() <= 1) return false;
    if (buttonPrevious) buttonPrevious->setEnabled(false);
    slide(-1);
    return true;
}

void LessonPageScene::slide(int pages) {
    // checkPage runs once the slide has ended on every node, so it never reads a node
    // that has yet to take its last step.
    _pager.slide(pages, kSlideSeconds, [this] { checkPage(); });
    // The delay of 0.6 s outlasts the 0.5 s slide, so the panel has settled by then. If another
    // slide is moving the pages at that moment, sTouch finds no current page and stays silent; the
    // later slide has its own delayed call.
    later(kSoundDelay, [this] { sTouch(); });
}

// ---------------------------------------------------------------- sounds and taps

void LessonPageScene::playPageSound(int page) {
    playSound(_content->pageSound, numberOf(page));
    if (hooks.pageSoundStarted) hooks.pageSoundStarted(page);
}

void LessonPageScene::sTouch() {
    const int page = currentPage();
    if (page < 0) return;
    RuvelAudio::stopAllEffects();
    playPageSound(page + 1);
}

bool LessonPageScene::onTouchBegan(Touch* touch, Event*) {
    if (frozen) return false;
    const Vec2 p = touch->getLocation();
    const float c = centre();
    auto node = [this](int array, std::size_t page) -> Sprite* {
        if (array < 0) return pagePanels[page];
        const auto a = static_cast<std::size_t>(array);
        return a < pageSprites.size() ? pageSprites[a][page] : nullptr;
    };
    for (std::size_t i = 0; i < pagePanels.size(); ++i) {
        // Pages off the centre are skipped, so a tap during a slide hits nothing.
        if (pagePanels[i]->getPositionX() != c) continue;
        bool hit = false;
        // A tap counts if it falls in any listed node's box; -1 in the list stands for the page's
        // panel.
        for (int array : _content->touchArrays) {
            Sprite* s = node(array, i);
            hit = hit || (s && s->getBoundingBox().containsPoint(p));
        }
        if (!hit) continue;
        // Frozen at the hit, not when the bounce starts a frame later, so neither the back
        // key nor a Next or Previous released in the same frame acts as well.
        if (!ScreenScene::claimInput()) break;
        for (int array : _content->pulseArrays)
            if (Sprite* s = node(array, i)) startAtHit(s, [this, s] { aniTouch(s); });
        RuvelAudio::stopAllEffects();
        playPageSound(static_cast<int>(i) + 1);
        break;
    }
    return true;
}

void LessonPageScene::aniTouch(Node* node) {
    frozen = true;
    pulse(node, _content->pulse, [this] { unfreeze(); });
}
