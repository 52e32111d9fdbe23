#pragma once
// What the game and its web host (the process that runs the web engine) say to each
// other over their socket. Every message has the same fields, most of them unused by a
// given kind; on the wire it is a 4-byte length, then the fields in a fixed order
// (integers little-endian, strings as a 4-byte length and their bytes).
//
// Plain bytes, no WebKit and no SDL: both sides build it.

#include <cstdint>
#include <string>
#include <vector>

namespace engine::platform::webhost {

enum class Kind : std::uint8_t {
    // Game to host.
    Init = 1,   // window: the X11 window pages go into; text: a trusted certificate (PEM), text2: its host
    Open,       // view: a new page view
    Close,      // view
    Load,       // view, text: the address
    Back,       // view
    Place,      // view, x y w h in window pixels, flag: shown
    Answer,     // view, ask, flag: allowed
    Quit,       // the last page has gone
    // Host to game.
    Ready,      // flag: the web engine started; sandboxed: its pages run in WebKit's sandbox
    Ask,        // view, ask, text: may this navigation go on? (answered by Answer)
    Finished,   // view, text: the address the page shows
    Failed,     // view, text: the address that failed
    History,    // view, flag: the view can go back
    BackKey,    // flag: pressed (else released)
    Log,        // text: one line for the game's log
};

struct Message {
    Kind kind = Kind::Log;
    std::uint32_t view = 0;
    std::uint32_t ask = 0;
    bool flag = false;
    bool sandboxed = false;
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    std::uint64_t window = 0;
    std::string text;
    std::string text2;
};

// A message is at most this long on the wire; a longer one is refused by both sides.
inline constexpr std::size_t kMaxMessageBytes = 1u << 20;

// Appends `m`, framed, to `out`; false (and nothing appended) when it would be too long.
bool encode(const Message& m, std::vector<char>& out);

// Gathers bytes as they come and hands out whole messages.
class MessageReader {
public:
    void feed(const char* bytes, std::size_t n);
    // The next whole message; false when none is complete yet, or the stream is broken.
    bool next(Message& m);
    // A frame was too long, or its fields did not fit it: nothing more can be read.
    bool broken() const { return _broken; }

private:
    std::vector<char> _buffer;
    std::size_t _read = 0;
    bool _broken = false;
};

}  // namespace engine::platform::webhost
