#pragma once
// The promotion page, opened by the main menu's promotion figure: on a white screen the
// product's title and text pictures, a price, a coupon code, a shop button that opens the
// shop link in the browser, and a back button. The stored language chooses between the
// plain pictures and their "EN_" versions. Only the back key is listened to; the two
// buttons work through their menu.

#include <string>

#include "scene/Event.h"
#include "scene/Layer.h"

namespace engine {
class Scene;
}

class ScenePromo : public engine::Layer {
public:
    static engine::Scene* scene();

    ~ScenePromo() override;
    bool init() override;
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

    std::string getDescription() const override { return "ScenePromo"; }

    // The shop link: the redirect host's path for this application's package.
    static std::string shopUrl();

private:
    // Back to the menu once: the back button and the back key may both arrive before the
    // scene change starts.
    void leave(bool soundFirst);

    bool leaving = false;
};
