/*
 * Lays a lesson's pages out as a column of sprites and turns them by button or by where a finger
 * lifts. build makes a panel and one sprite per array for each page, hands them to the pager, then
 * starts the opening. Buttons and releases both end in move, which passes checkPage to the slide
 * as its callback; checkPage reads the two end panels and resets the buttons, move flags and
 * release rule. The frozen flag, set by the opening and by a heading tap, holds off buttons and
 * new touches.
 */
#include "lessons/LessonVerticalPageScene.h"

#include "core/CustomVar.h"
#include "core/RuvelAudio.h"
#include "flow/ScreenScene.h"
#include "scene/Touch.h"
#include "sprites/Sprite.h"
#include "ui/MenuItem.h"

using namespace engine;

// Up and Down keep to the layout frame, unlike the right-hand buttons.
const LessonScene::ButtonSpec LessonVerticalPageScene::kUp = {Role::Up, "ButtonUp1.png", "ButtonUp2.png",
                                                              {930.f, 484.f}, From::Frame};
// 284 and kUp's 484 lie 100 either side of the page centre at 384.
const LessonScene::ButtonSpec LessonVerticalPageScene::kDown = {Role::Down, "ButtonDown1.png", "ButtonDown2.png",
                                                                {930.f, 284.f}, From::Frame};

namespace {

void show(MenuItem* item, bool on) {
    if (!item) return;
    if (on) {
        item->setEnabled(true);
        item->setVisible(true);
    } else {
        item->setVisible(false);
        item->setEnabled(false);
    }
}

void disable(MenuItem* item) {
    if (item) item->setEnabled(false);
}

}  // namespace

bool LessonVerticalPageScene::build(const Content& content, const std::vector<Binding>& bindings, Hooks lessonHooks) {
    if (!beginLesson(content.lesson, std::move(lessonHooks))) return false;
    // Only the address is kept, and later touches read it, so the content must outlive the scene.
    _content = &content;
    hooks.closing = [this] { hidePagesNotAtRest(); };
    _pager.reset(LessonPager::Axis::Y, kPageStep, CustomVar::page);

    // A negative count becomes 0 first; cast directly it would turn into a huge unsigned size.
    const auto pages = static_cast<std::size_t>(content.pages > 0 ? content.pages : 0);
    pagePanels.assign(pages, nullptr);
    pageSprites.assign(content.arrays.size(), std::vector<Sprite*>(pages, nullptr));
    auto add = [this](Sprite* s, int page, float y) {
        _pager.add(s, page, {rel + 512.f, y});
        addChild(s, 1);
        return s;
    };
    for (std::size_t i = 0; i < pages; ++i) {
        const int page = static_cast<int>(i);
        pagePanels[i] = add(picture("PanelDialog.png"), page, kCentreY);
        for (std::size_t a = 0; a < content.arrays.size(); ++a) {
            const PageArray& array = content.arrays[a];
            // An array with fewer pictures than pages still goes through add with an empty name,
            // so index i means the same page in every array.
            const char* name = i < array.pictures.size() ? array.pictures[i] : "";
            pageSprites[a][i] = add(picture(name), page, kCentreY + array.dy);
        }
    }

    finishLesson(bindings);
    playOpening();
    return true;
}

void LessonVerticalPageScene::playOpening() {
    frozen = true;
    slideButtonsIn();
    checkPage();
    afterOpening();
    if (hooks.opening) hooks.opening();
}

// ---------------------------------------------------------------- pages

int LessonVerticalPageScene::currentPage() const {
    for (std::size_t i = 0; i < pagePanels.size(); ++i)
        if (pagePanels[i]->getPositionY() == kCentreY) return static_cast<int>(i);
    return -1;
}

// The end panels are enough to judge the whole column. With three pages and the second at rest,
// the first is at 384 - 768 = -384 and the last at 1152, so both buttons show. Without pages the
// release rule stays unarmed.
void LessonVerticalPageScene::checkPage() {
    if (pagePanels.empty()) return;
    const float first = pagePanels.front()->getPositionY();
    const float last = pagePanels.back()->getPositionY();
    swipeEnabled = true;
    if (first < kCentreY) {
        downAllowed = true;
        show(buttonDown, true);
    }
    if (last > kCentreY) {
        upAllowed = true;
        show(buttonUp, true);
    }
    if (first == kCentreY) {
        downAllowed = false;
        upAllowed = true;
        show(buttonDown, false);
    }
    if (last == kCentreY) {
        upAllowed = false;
        downAllowed = true;
        show(buttonUp, false);
    }
}

void LessonVerticalPageScene::up() {
    if (frozen) return;
    RuvelAudio::playEffect(kTouchSound, false);
    // The target is 1-based, so with three pages a target of 3 is the last: the sound has played,
    // but nothing moves.
    if (_pager.target() >= static_cast<int>(pagePanels.size())) return;
    upAllowed = false;
    disable(buttonUp);
    move(1);
}

void LessonVerticalPageScene::down() {
    if (frozen) return;
    RuvelAudio::playEffect(kTouchSound, false);
    if (_pager.target() <= 1) return;
    downAllowed = false;
    disable(buttonDown);
    move(-1);
}

void LessonVerticalPageScene::move(int pages) { _pager.slide(pages, kSlideSeconds, [this] { checkPage(); }); }

void LessonVerticalPageScene::hidePagesNotAtRest() {
    for (std::size_t i = 0; i < pagePanels.size(); ++i) {
        // The comparison is exact, so a closing in mid-slide hides every page, the incoming one
        // included.
        if (pagePanels[i]->getPositionY() == kCentreY) continue;
        pagePanels[i]->setVisible(false);
        for (auto& array : pageSprites) array[i]->setVisible(false);
    }
}

// ---------------------------------------------------------------- touches

bool LessonVerticalPageScene::onTouchBegan(Touch* touch, Event*) {
    if (frozen) return false;
    const Vec2 p = touch->getLocation();
    // A negative headingArray casts to a huge index, fails the range check below and leaves the
    // pages without headings.
    const auto heading = static_cast<std::size_t>(_content->headingArray);
    for (std::size_t i = 0; i < pagePanels.size(); ++i) {
        if (heading < pageSprites.size() && pageSprites[heading][i]->getBoundingBox().containsPoint(p)) {
            if (ScreenScene::claimInput()) headingTap(pageSprites[heading][i]);
            return true;
        }
        if (swipeEnabled && pagePanels[i]->getBoundingBox().containsPoint(p)) {
            panelTouched = true;
            touchedPanelPos = pagePanels[i]->getPosition();
        }
    }
    return true;
}

void LessonVerticalPageScene::onTouchEnded(Touch* touch, Event*) {
    if (!swipeEnabled || !panelTouched) return;
    // Cleared before the checks below, so a refused release cannot count again later.
    panelTouched = false;
    // A release that turns the page is an action: not once another input of this frame
    // has acted, nor once the scene is on its way out.
    if (leaving || !ScreenScene::claimInput()) return;
    // The release is measured against the panel's centre, not the point first touched, so a still
    // tap turns pages too: with the panel at 384, lifting at 500 asks for the previous page, at
    // 200 for the next, and at exactly 384 for neither.
    const float p = touchedPanelPos.y;
    const float r = touch->getLocation().y;
    const int target = _pager.target();
    // Lifted above the panel's centre: the previous page comes back up.
    if (p < r && downAllowed && target > 1) {
        disable(buttonDown);
        downAllowed = false;
        // Further releases are ignored until checkPage arms the rule again.
        swipeEnabled = false;
        disable(buttonUp);
        move(-1);
    }
    // Lifted below it: the next page comes down.
    if (p > r && upAllowed && target < static_cast<int>(pagePanels.size())) {
        disable(buttonUp);
        upAllowed = false;
        swipeEnabled = false;
        disable(buttonDown);
        move(1);
    }
}

// Taken away by the system: as if the finger had never touched the panel, so a later
// tap elsewhere turns no page.
void LessonVerticalPageScene::onTouchCancelled(Touch*, Event*) { panelTouched = false; }

void LessonVerticalPageScene::headingTap(Sprite* heading) {
    // Frozen before the lesson's hook runs, and until the bounce ends, so a second tap cannot
    // start another bounce over this one.
    frozen = true;
    if (hooks.tapped) hooks.tapped();
    pulse(heading, _content->pulse, [this] { unfreeze(); });
}
