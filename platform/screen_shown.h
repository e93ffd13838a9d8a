// Work held until the screen has reached the display: callers ask to be told
// at the next show, and the backend tells them each time it shows the screen.
#pragma once

namespace dos {

// Calls fn(arg) once, on the screen's thread, the next time the screen is
// shown: after the update was written to the display, or once the display
// is known to take none (so no caller waits for a show that never comes).
// Every wait for input shows the screen first. Several callers may wait.
void when_screen_shown(void (*fn)(void*), void* arg);
// Takes back the calls still waiting with `arg` (none, once they were made).
void forget_screen_shown(void* arg);
// The backend's part: the screen has just been shown, or cannot be.
void note_screen_shown();

} // namespace dos
