#pragma once
// Values every scene shares (screen metrics, voice language, the last quiz result)
// and small helpers that scenes use to fill and place their nodes.

#include <string>

#include "base/Types.h"

namespace engine {
class Label;
class Layer;
class MenuItemSprite;
class Node;
class Sprite;
}  // namespace engine

class GlobalVar {
public:
    // Visible size in design units (x = width, y = height), set once at launch.
    static engine::Vec2 winSize;
    // Offset of the centred 1024 x 768 layout frame inside the visible area.
    static engine::Vec2 relativeSize;
    // Voice language: 0 Indonesian, 1 English. Nothing changes it.
    static int language;
    static int resultsGame;
    static int resultsScore;
    static int resultsStar;

    // Labels
    static void setLabelWithValue(engine::Label* label, int value, int digits);
    static void setLabelTimer(engine::Label* label, int seconds);

    // Placement
    static void setAnchor(engine::Node* node, const engine::Vec2& anchor);
    static void addChildFromParent(engine::Node* child, engine::Node* parent, bool centred);
    static void addChildFromParent(engine::Node* child, engine::Node* parent, int z);
    static void addChildFromParent(engine::Node* child, engine::Node* parent, float dx, float dy);
    static void addChildNodeToButton(engine::Node* normalChild, engine::Node* pressedChild,
                                     engine::MenuItemSprite* button, bool keepPosition, float dx, float dy);
    static void addChildNodeToButton(engine::Sprite* sprite, engine::MenuItemSprite* button, bool keepPosition,
                                     float dx, float dy);
    static void addChildNodeToButton(engine::Label* label, engine::MenuItemSprite* button, bool keepPosition,
                                     float dx, float dy);
    static engine::Rect cloneBoundingBoxWithScale(engine::Node* node, float scale);
    static engine::Rect cloneBoundingBoxWithScale(engine::Node* node, float scaleX, float scaleY, float dx,
                                                  float dy);

    // Clean-up: stops what runs on the layer and on its direct children.
    static void layerCleanup(engine::Layer* layer);

    // Random values from the engine's shared generator (bounds given the wrong way
    // round are swapped).
    static int getRandom(int low, int high);
    static void shuffle(int values[], unsigned count);
    static std::string getRandomHuruf(int low, int high);

    // The host and the platform: rating, mail, other apps, sharing, device facts, links
    // in the browser and the end of the application. Called on the main thread.
    static void jniShowMail();
    static void jniShowRate();
    static void jniShowMore();
    static void jniExitApp();
    static bool jniIsTablet();
    static void jniCopyScreenshot(const std::string& name);
    static void jniShowUrl(const std::string& url);
    static void jniShowFB();
    static void jniShowTwitter();
    static void jniShowInstagram();
    static void jniShowGooglePlus();
    static void jniOpenOtherApps(const std::string& text);
    static void jniDisplayToast(const std::string& text, int length);
    static bool jniHasInternet();
    static std::string jniGetUUID();
    static std::string jniGetCountry();
    static std::string jniGetStringFromURL(const std::string& url);
    static std::string jniGetName();
    static std::string jniGetPackageName();
    static void jniShareApp();
    static std::string jniGetVersion();
};
