#pragma once
// The engine's own message box, drawn by the game above the running scene: a dimmed
// screen, a panel with the title, the text and an OK button. OK (a tap that begins and
// ends on it) or the back key closes it. While it shows it takes all input, so nothing
// under it hears a tap or a key; a touch already held on the scene when it came is
// cancelled there. Nothing waits for it: the frames go on beneath.
//
// One box at a time: a box asked for while another shows waits its turn, and each box
// takes input for closing only from the frame after it came, so two taps or keys in one
// frame close one box, not the next one as well; and once the last has closed, the rest
// of that frame's taps and key presses go nowhere, not to the scene.
//
// Main thread only. The platform draws node() after the running scene.

#include <string>

#include "base/Types.h"

namespace engine {

class Node;

class MessageBoxOverlay {
public:
    static void show(const std::string& title, const std::string& message);
    // The box showing now (its title and text), and how many wait behind it.
    static bool showing();
    static std::string title();
    static std::string message();
    static std::size_t waiting();
    // What to draw over the scene; null while no box shows.
    static const Node* node();
    // Where its OK button is, in design points.
    static Rect okArea();
    // Closes the box showing now, as OK does.
    static void close();
    // Drops every box, shown and waiting (the engine is being torn down).
    static void reset();
};

}  // namespace engine
