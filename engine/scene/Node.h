#pragma once
// The scene-graph node: transform, colour and opacity with optional cascading,
// children kept in draw order (local z, then order of adding), tags and names,
// and the node's actions, schedules and input listeners.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Types.h"

namespace engine {

class Action;
class Renderer;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in draw order: lower local z first, equal z in the order they were added.
    const std::vector<Node*>& getChildren() const { return _children; }
    std::size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    // Removing stops the child's actions, schedules and listeners (cleanup) unless told not to.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Is `ancestor` this node or one of its ancestors?
    bool isDescendantOf(const Node* ancestor) const;
    // Changes whenever any node anywhere gains, loses or reorders a child; lets walkers
    // of the tree (the input dispatcher) cache what they derive from its shape.
    static std::uint64_t treeGeneration() { return s_treeGeneration; }

    // --- geometry ---
    // Plain setters on purpose: actions write these for every node every frame.
    void setPosition(const Vec2& p) { _position = p; }
    void setPosition(float x, float y) { _position = Vec2(x, y); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    void setScale(float s) { _scaleX = _scaleY = s; }
    void setScale(float sx, float sy) {
        _scaleX = sx;
        _scaleY = sy;
    }
    // The uniform scale; with differing axes it is scale x, as callers only read uniform ones.
    float getScale() const { return _scaleX; }
    void setScaleX(float s) { _scaleX = s; }
    void setScaleY(float s) { _scaleY = s; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Degrees, clockwise on screen.
    void setRotation(float degrees) { _rotation = degrees; }
    float getRotation() const { return _rotation; }
    // Layers are placed by their lower-left corner whatever their anchor point.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    // False when some node on the way is scaled to zero (nothing maps back).
    bool getWorldToNodeTransform(AffineTransform& out) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space, after scale and rotation.
    virtual Rect getBoundingBox() const;

    // --- appearance ---
    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColor; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- identity ---
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    // A ref-counted object the node keeps alive for its own life.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return _userObject; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    // A readable class name for tests and logs ("Sprite", "Menu", a scene's own name...).
    virtual std::string getDescription() const { return "Node"; }

    // --- life cycle ---
    bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the actions, schedules and input listeners of this node and all its descendants.
    virtual void cleanup();
    // Pauses / resumes this node's actions, schedules and listeners (not its children's).
    void pause();
    void resume();

    // --- actions ---
    Action* runAction(Action* action);
    // Only this node's own actions; children keep theirs.
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- scheduling ---
    using ScheduleCallback = std::function<void(float)>;
    // Calls `callback` every `interval` seconds (0: every frame) until unscheduled.
    void schedule(ScheduleCallback callback, float interval, const std::string& key);
    void schedule(ScheduleCallback callback, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(ScheduleCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Also stops the per-frame update.
    void unscheduleAllCallbacks();
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // --- drawing ---
    // The render pass walks the tree and calls this for every visible node, between its
    // children of negative z and the rest, with the node-to-world transform. The engine's
    // picture nodes (sprites, labels, colour layers) are drawn by the pass itself before
    // this hook; a node type with a look of its own overrides it. Drawing only reads.
    virtual void draw(Renderer& renderer, const AffineTransform& worldTransform) const {}

protected:
    Node();
    void insertChild(Node* child, int z);
    void detachChild(Node* child, std::size_t index, bool doCleanup);
    void markDirty() {}

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    bool _ignoreAnchorPointForPosition = false;
    bool _visible = true;
    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor = Color3B::WHITE;
    Color3B _displayedColor = Color3B::WHITE;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;

    int _localZOrder = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    Ref* _userObject = nullptr;
    void* _userData = nullptr;

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    bool _running = false;

private:
    static std::uint64_t s_treeGeneration;
};

}  // namespace engine
