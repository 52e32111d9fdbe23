/*
 * Holds the values that scenes share and works out texts, positions and random picks for them. The
 * helpers that add a child to a parent first attach it, then move it relative to the parent's
 * centre, taken as half the content size. The button helpers meet in one routine that needs a
 * separate child for each of the button's two pictures, so the sprite and label forms build a copy
 * first. A null node makes a helper return without changing anything.
 */
#include "core/GlobalVar.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/Random.h"
#include "scene/Layer.h"
#include "sprites/Sprite.h"
#include "text/Label.h"
#include "ui/MenuItem.h"

using namespace engine;

Vec2 GlobalVar::winSize{0.f, 0.f};
Vec2 GlobalVar::relativeSize{0.f, 0.f};
int GlobalVar::language = 0;
int GlobalVar::resultsGame = 0;
int GlobalVar::resultsScore = 0;
int GlobalVar::resultsStar = 0;

// ---------------------------------------------------------------- labels

void GlobalVar::setLabelWithValue(Label* label, int value, int digits) {
    if (!label || digits < 1 || digits > 4) return;
    // Zeros pad the value up to `digits` places; comparisons are on the signed value,
    // so a negative number counts as a one-digit one ("0-5").
    int places = value <= 9 ? 1 : value <= 99 ? 2 : value <= 999 ? 3 : 4;
    // The test keeps the subtraction from going below zero and turning into a huge length. With
    // three digits 7 becomes "007"; with two digits 1234 stays "1234", as nothing is cut off.
    std::string text(static_cast<std::size_t>(digits > places ? digits - places : 0), '0');
    text += std::to_string(value);
    label->setString(text);
}

void GlobalVar::setLabelTimer(Label* label, int seconds) {
    if (!label) return;
    // Minutes are not folded into hours: 125 seconds show as "02:05" and 3725 as "62:05".
    int m = seconds / 60;
    int s = seconds % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%s%d:%s%d", m <= 9 ? "0" : "", m, s <= 9 ? "0" : "", s);
    label->setString(text);
}

// ---------------------------------------------------------------- placement

void GlobalVar::setAnchor(Node* node, const Vec2& anchor) {
    if (!node) return;
    // The old anchor has to be read before it is replaced, as the shift below depends on the
    // difference. A node 100 wide going from anchor 0.5 to 0 moves 50 to the left, so its picture
    // stays where it was. The size used is the unscaled one.
    Vec2 old = node->getAnchorPoint();
    node->setAnchorPoint(anchor);
    const Size& size = node->getContentSize();
    node->setPosition(node->getPositionX() + size.width * (anchor.x - old.x),
                      node->getPositionY() + size.height * (anchor.y - old.y));
}

void GlobalVar::addChildFromParent(Node* child, Node* parent, bool centred) {
    if (!child || !parent) return;
    parent->addChild(child);
    Vec2 half(parent->getContentSize().width / 2.f, parent->getContentSize().height / 2.f);
    // Centred, the child's position is an offset from the parent's centre. Otherwise it is given
    // in the space the parent itself stands in: a child at x 500 under a parent at x 400 that is
    // 200 wide lands at 500 - 400 + 100 = 200.
    if (centred)
        child->setPosition(child->getPosition() + half);
    else
        child->setPosition(child->getPosition() - parent->getPosition() + half);
}

// An int as third argument selects this form, while true or false selects the one above, so 0
// means a z order and not "not centred".
void GlobalVar::addChildFromParent(Node* child, Node* parent, int z) {
    if (!child || !parent) return;
    addChildFromParent(child, parent, true);
    child->setLocalZOrder(z);
}

void GlobalVar::addChildFromParent(Node* child, Node* parent, float dx, float dy) {
    if (!child || !parent) return;
    parent->addChild(child);
    // The position the child already had is kept and added to dx and dy.
    child->setPosition(child->getPosition() +
                       Vec2(parent->getContentSize().width / 2.f + dx, parent->getContentSize().height / 2.f + dy));
}

void GlobalVar::addChildNodeToButton(Node* normalChild, Node* pressedChild, MenuItemSprite* button,
                                     bool keepPosition, float dx, float dy) {
    if (!button || !normalChild || !pressedChild) return;
    Node* normalImage = button->getNormalImage();
    Node* pressedImage = button->getSelectedImage();
    if (!normalImage || !pressedImage) return;
    // The pressed picture is tinted grey; its children take the tint too.
    pressedImage->setCascadeColorEnabled(true);
    // A node can have only one parent, so each picture gets a child of its own.
    normalImage->addChild(normalChild);
    pressedImage->addChild(pressedChild);
    const Size& size = button->getContentSize();
    Vec2 centre(size.width / 2.f, size.height / 2.f);
    // With keepPosition the children stand where they were in the button's surroundings, and dx
    // and dy are ignored. Without it their earlier position is overwritten by the centre plus dx
    // and dy.
    if (keepPosition) {
        normalChild->setPosition(normalChild->getPosition() - button->getPosition() + centre);
        pressedChild->setPosition(pressedChild->getPosition() - button->getPosition() + centre);
    } else {
        normalChild->setPosition(centre + Vec2(dx, dy));
        pressedChild->setPosition(centre + Vec2(dx, dy));
    }
}

void GlobalVar::addChildNodeToButton(Sprite* sprite, MenuItemSprite* button, bool keepPosition, float dx,
                                     float dy) {
    if (!sprite || !button) return;
    Sprite* copy = Sprite::createWithSpriteFrame(sprite->getSpriteFrame());
    // Without a usable frame an empty sprite stands in, so the setters below have an object to
    // work on.
    if (!copy) copy = Sprite::create();
    copy->setScaleX(sprite->getScaleX());
    copy->setScaleY(sprite->getScaleY());
    // Both sprites must start from the same position, as keepPosition shifts each from its own.
    // Besides the frame, only scale, position and colour are carried over.
    copy->setPosition(sprite->getPosition());
    copy->setColor(sprite->getColor());
    addChildNodeToButton(sprite, copy, button, keepPosition, dx, dy);
}

void GlobalVar::addChildNodeToButton(Label* label, MenuItemSprite* button, bool keepPosition, float dx, float dy) {
    if (!label || !button) return;
    Label* copy = Label::createWithTTF(label->getTTFConfig(), label->getString(), label->getHorizontalAlignment());
    // No copy means the original label is not attached either.
    if (!copy) return;
    copy->setDimensions(label->getDimensions().width, label->getDimensions().height);
    copy->setVerticalAlignment(label->getVerticalAlignment());
    copy->setColor(label->getColor());
    copy->setTextColor(label->getTextColor());
    copy->setPosition(label->getPosition());
    addChildNodeToButton(label, copy, button, keepPosition, dx, dy);
}

Rect GlobalVar::cloneBoundingBoxWithScale(Node* node, float scale) {
    return cloneBoundingBoxWithScale(node, scale, scale, 0.f, 0.f);
}

// The rectangle is centred on the node's position, whatever its anchor, and leaves out the node's
// own scale. A 100 x 40 node at (200, 100) with both scales 0.5 gives a 50 x 20 rectangle starting
// at (175, 90).
Rect GlobalVar::cloneBoundingBoxWithScale(Node* node, float scaleX, float scaleY, float dx, float dy) {
    if (!node) return Rect::ZERO;
    Size size(node->getContentSize().width * scaleX, node->getContentSize().height * scaleY);
    Vec2 centre = node->getPosition() + Vec2(dx, dy);
    return Rect(centre - Vec2(size.width / 2.f, size.height / 2.f), size);
}

// ---------------------------------------------------------------- clean-up

void GlobalVar::layerCleanup(Layer* layer) {
    if (!layer) return;
    layer->unscheduleAllCallbacks();
    layer->stopAllActions();
    // The loop walks a copy that holds references, so a change to the layer's child list cannot
    // upset it.
    std::vector<RefPtr<Node>> children(layer->getChildren().begin(), layer->getChildren().end());
    for (auto& child : children) {
        child->stopAllActions();
        child->unscheduleAllCallbacks();
    }
}

// ---------------------------------------------------------------- random

int GlobalVar::getRandom(int low, int high) {
    if (low > high) std::swap(low, high);
    return Random::shared().nextInt(low, high);
}

void GlobalVar::shuffle(int values[], unsigned count) {
    if (!values || count < 2) return;
    for (unsigned i = 0; i + 1 < count; ++i) {
        // Picks a partner among the places from i onwards. With four left the divisor is
        // 536870912, so the largest 31-bit draw, 2147483647, gives 3 and j stays within the array.
        unsigned j = i + static_cast<unsigned>(std::rand()) / (2147483647u / (count - i) + 1);
        std::swap(values[i], values[j]);
    }
}

std::string GlobalVar::getRandomHuruf(int low, int high) {
    if (low < 0) low = 0;
    if (high > 25) high = 25;
    int i = getRandom(low, high);
    // Bounds wholly outside 0..25 would still draw outside; keep the letter in range.
    if (i < 0) i = 0;
    // Bounds 30 and 40 become 30 and 25, are swapped to 25 and 30, and whatever is drawn ends as
    // 'Z'.
    if (i > 25) i = 25;
    return std::string(1, static_cast<char>('A' + i));
}
