#pragma once
// The page kind: one item per page, the pages one visible width apart, sliding a whole
// width with Next and Previous. The current page is the one whose panel stands exactly
// at the centre, c = rel + 512; while the pages slide none is. Tapping the current
// page bounces it and plays its sound again.
//
// The pages keep that test exact at any width (LessonPager). Next and Previous act on
// the page that will be at the centre, so slides that overlap cannot carry the pages
// past the last or the first.

#include <vector>

#include "lessons/LessonPager.h"
#include "lessons/LessonScene.h"

class LessonPageScene : public LessonScene {
public:
    // The page a scene opens at.
    enum class Start {
        Current,  // CustomVar::page
        First     // page 1, whatever CustomVar::page holds
    };

    // One node of every page: the picture's name takes the page number for "%d"; x is
    // that of the page at the centre.
    struct PageArray {
        const char* picture;
        engine::Vec2 at;
        float scale = 1.f;
        // One name per page, in page order, for pictures that are not numbered; these
        // take the place of `picture`.
        std::vector<const char*> named = {};
    };

    struct Content {
        Lesson lesson;
        int pages;
        // Added after each page's panel, in this order; they are `pageSprites`.
        std::vector<PageArray> arrays;
        // Arrays whose nodes take the page's taps, and arrays whose nodes bounce on one.
        std::vector<int> touchArrays = {0};
        std::vector<int> pulseArrays = {0};
        // The array whose first and last node checkPage reads; -1 reads the panels.
        int checkArray = -1;
        Sound pageSound = {};
        // Plays the start page's sound as the scene opens.
        bool openingSound = false;
        Start start = Start::Current;
        float panelY = 384.f;
        std::vector<float> pulse = {0.8f, 1.2f, 0.9f, 1.1f, 1.f};
    };

    static constexpr float kSoundDelay = 0.6f;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void playOpening();
    // Shows and enables Previous while the first page lies left of the centre and Next
    // while the last lies right of it; hides each once its end page is at the centre.
    // It never disables a button.
    void checkPage();
    // The sound of the page at the centre, if one is.
    void sTouch();
    // The bounce of a tapped page node, then unfreeze.
    void aniTouch(engine::Node* node);

    // The page at the centre, 0-based, or -1 while the pages slide.
    int currentPage() const;
    // The page that will be at the centre when the slides have ended, 1-based.
    int targetPage() const { return _pager.target(); }
    // The centre's x.
    float centre() const { return rel + 512.f; }

    std::vector<engine::Sprite*> pagePanels;
    // One vector per array of the table, each with one node per page.
    std::vector<std::vector<engine::Sprite*>> pageSprites;

protected:
    bool build(const Content& content, const std::vector<Binding>& bindings, Hooks hooks = {});

    // What Next and Previous do: nothing while frozen; else the touch sound and, while
    // there is a page that way, the slide. True when the pages slide.
    bool next();
    bool previous();

    void playPageSound(int page);

private:
    void slide(int pages);
    engine::Sprite* checked(int page) const;

    const Content* _content = nullptr;
    LessonPager _pager;
};
