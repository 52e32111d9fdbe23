#pragma once
// All 99 names of God as one list seen through a window on the panel: number, Arabic
// script, name and meaning on each row. The child drags the sun along its track to
// scroll; a tapped row bounces and says its name. Reached from the pages' Mode, and
// Mode goes back to them.
//
// The thumb's height t maps to the list: rows at rest while t is 585, 18 list units up
// per unit the thumb goes down, down to t = 183; a drag above that range puts the rows
// at rest, one below it at the bottom stop, and the thumb stays where it last was.

#include <array>
#include <string>
#include <vector>

#include "lessons/LessonScene.h"

namespace engine {
class Label;
class Scene;
}  // namespace engine

class Scene9AsmaulHusna2 : public LessonScene {
public:
    // Values of closingTarget.
    enum Target { kToMap = 0, kToPages = 1 };
    static constexpr int kRows = 99;

    // The thumb's range, where it starts, and the list's travel per unit of it.
    static constexpr float kThumbTop = 585.f;
    static constexpr float kThumbBottom = 183.f;
    static constexpr float kThumbStart = 590.f;
    static constexpr float kThumbX = 925.f;
    static constexpr float kScrollPerThumb = 18.f;
    // Rows in the window's own space: row n at rest at kRowTop - kRowStep (n - 1); at
    // the bottom stop all are kBottomStop higher, row 99 at the window's foot.
    static constexpr float kRowTop = 288.f;
    static constexpr float kRowStep = 75.f;
    static constexpr float kBottomStop = 7580.f - 185.f - kRowTop;
    // The window: its size, and how a layer point is turned into its space for the rows.
    static constexpr float kWindowWidth = 850.f;
    static constexpr float kWindowHeight = 321.f;
    static constexpr float kTouchOffsetY = 185.f;

    static engine::Scene* scene();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    virtual void ButtonBackCallback(engine::Ref* sender);
    virtual void ButtonModeCallback(engine::Ref* sender);

    std::string getDescription() const override { return "Scene9AsmaulHusna2"; }

    void playOpening();
    // The bounce of one node of a tapped row, then unfreeze.
    void aniTouch(engine::Node* node);

    // The number text of row n: "01." to "09.", then "10." to "99.".
    static std::string numberText(int n);
    // Row n's name and meaning, as the list shows them.
    static const char* nameOf(int n);
    static const char* meaningOf(int n);

    float dragOffsetY = 0.f;
    // Plain references into the layer's own tree.
    engine::Sprite* panel = nullptr;
    engine::Sprite* listHeader = nullptr;
    std::vector<engine::Sprite*> rowPanels;
    std::vector<engine::Sprite*> rowPictures;
    engine::Sprite* scrollThumb = nullptr;
    engine::Sprite* scrollTrack = nullptr;
    std::vector<engine::Label*> numberLabels;
    std::vector<engine::Label*> nameLabels;
    std::vector<engine::Label*> meaningLabels;
    std::array<std::string, kRows> nameTexts;
    std::array<std::string, kRows> meaningTexts;
    bool dragging = false;

private:
    // Every row `offset` above its place at rest.
    void placeRows(float offset);
    void addRow(engine::Node* window, int n);
};
