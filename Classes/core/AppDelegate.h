/*
 * Declares the hooks the engine calls at start, pause and resume, along with the design and base
 * frame sizes that start-up works from.
 */
#pragma once
// The application delegate: the engine reports the life cycle through it.

#include "app/Application.h"

class AppDelegate : public engine::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    bool musicWasPlaying() const { return _musicWasPlaying; }

    static constexpr float kDesignWidth = 1366.f;
    static constexpr float kDesignHeight = 768.f;
    static constexpr float kBaseFrameWidth = 1024.f;
    static constexpr float kBaseFrameHeight = 768.f;

private:
    // Set when music was playing as the app went to the background.
    bool _musicWasPlaying = false;
};
