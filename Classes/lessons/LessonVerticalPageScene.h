#pragma once
// The vertical page kind: the pages lie one design height (768) apart along y, and the
// page at the centre is the one whose panel stands exactly at y 384. Up brings the page
// above down into the centre and Down the page below up; so does lifting a finger below
// or above the centre of the panel it went down on. A tap on a page's heading (any
// page's) bounces it and hands the tap to the lesson. The title panel and the title
// are drawn over the pages, and a closing hides the pages that are not at rest.
//
// The pages stay exact as the horizontal ones do (LessonPager), and every move, by
// button or by release, acts on the page that will be at the centre: Up only while it
// is below the last page, Down only while it is above the first, so moves that
// overlap cannot carry the pages past an end.

#include <vector>

#include "base/Types.h"
#include "lessons/LessonPager.h"
#include "lessons/LessonScene.h"

class LessonVerticalPageScene : public LessonScene {
public:
    // One node of every page, `dy` above the page's panel, its picture per page.
    struct PageArray {
        std::vector<const char*> pictures;
        float dy = 0.f;
    };

    struct Content {
        Lesson lesson;
        int pages;
        // Added after each page's panel, in this order; they are `pageSprites`.
        std::vector<PageArray> arrays;
        // The array whose nodes are the pages' headings.
        int headingArray = 0;
        std::vector<float> pulse = {0.8f, 1.2f, 0.9f, 1.1f, 1.f};
    };

    static const ButtonSpec kUp;
    static const ButtonSpec kDown;
    static constexpr float kCentreY = 384.f;
    static constexpr float kPageStep = 768.f;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    void playOpening();
    // Arms the release rule; shows and enables Down while the first page lies below the
    // centre and Up while the last lies above it; hides and disables each once its end
    // page is at the centre, with the move flags to match.
    void checkPage();

    // The page at the centre, 0-based, or -1 while the pages move.
    int currentPage() const;
    // The page that will be at the centre when the moves have ended, 1-based.
    int targetPage() const { return _pager.target(); }

    std::vector<engine::Sprite*> pagePanels;
    std::vector<std::vector<engine::Sprite*>> pageSprites;
    // Where the panel stood that the touch under way went down on.
    engine::Vec2 touchedPanelPos;
    bool downAllowed = false;
    bool upAllowed = false;
    bool panelTouched = false;
    bool swipeEnabled = false;

protected:
    bool build(const Content& content, const std::vector<Binding>& bindings, Hooks hooks = {});

    // What Up and Down do: nothing while frozen; else the touch sound and, while there
    // is a page that way, the move.
    void up();
    void down();

private:
    // +1: the next page comes down into the centre; -1: the previous one comes up.
    void move(int pages);
    void headingTap(engine::Sprite* heading);
    void hidePagesNotAtRest();

    const Content* _content = nullptr;
    LessonPager _pager;
};
