// Whether the display server the environment names answers at all, found
// out within a bounded time before SDL is let near it: SDL (through Xlib or
// libwayland) waits for a server's first reply for good, and a server that
// accepts a connection and never answers would hang the start-up, deaf to
// the quit signals. The probe speaks the first words of the server's own
// protocol on a socket of its own: an X connection setup (the reply, even a
// refusal, is an answer), or a Wayland sync (answered by its callback).
#pragma once

// How long a display server may take to answer.
inline constexpr int displayAnswerTimeout_ms = 2000;

// For `environment` "DISPLAY" (X11) or "WAYLAND_DISPLAY": true when the
// server it names answered within timeout_ms, or when the probe cannot tell
// (a name it does not read, a socket handed over in WAYLAND_SOCKET: left to
// SDL as before); false when the server cannot be reached or stays silent.
// A quit signal while it waits ends the program (exitIfQuitRequested).
bool displayServerAnswers(const char* environment, int timeout_ms = displayAnswerTimeout_ms);
