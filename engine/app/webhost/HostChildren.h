#pragma once
// The web host's own child processes (WebKit's, and what their sandbox leaves to it), read
// from /proc: whether any still runs, and an end for those that will not end.

namespace engine::platform::webhost {

// A child of this process is alive (not yet ended; an ended one awaiting its reaping
// does not count).
bool hasLiveChildren();
// Every live child is killed.
void killChildren();

}  // namespace engine::platform::webhost
