// The game as a phone's host drives it: the host owns the GL surface and the input, and calls in
// for each frame on the thread that owns the GL context (its GL thread), which is then the game
// thread. Input and lifecycle calls may come from any thread (the host's UI thread): they are
// queued and run on the GL thread at the start of the next frame, in the order they came.
// jni_view_natives.cpp exports these under the host class's native names.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace phone_host {

// Any thread, before the surface: where the resources are and the one folder the game writes.
void setFolders(std::string resourceDir, std::string writableDir);

// GL thread. The first surface starts the game through the one start-up every host uses; the
// framebuffer bound now is the screen. A later one goes on with the running game, from this thread
// on; on a new context (a new GL thread, a phone waking) with everything on the GL made again.
void surfaceCreated(int widthPx, int heightPx);
// GL thread. The layout is fixed at launch: at another size the game's screen is shown scaled to
// fit the surface, centred, with bars, and touches are read through the same fit.
void surfaceChanged(int widthPx, int heightPx);
// GL thread: runs what was queued, then one frame of the time since the last one.
void drawFrame();
// GL thread: ends the game through the one shutdown (the store is flushed and closed).
void destroy();

enum class TouchPhase { Began, Moved, Ended, Cancelled };
struct TouchPoint {
    intptr_t id;
    float x, y;  // view pixels, origin top-left
};
// Any thread: one platform call with every finger it names.
void touches(TouchPhase phase, std::vector<TouchPoint> points);
// Any thread: a released key in the host's key codes (the phone's back key is 4).
void keyReleased(int hostKeyCode);
// Any thread: the app goes to the background / comes back (stops and restarts the frame loop,
// moves the volumes).
void pause();
void resume();

// The game has been started and not destroyed.
bool isRunning();

// The clock the frame steps are measured with, in seconds; a monotonic clock unless a test
// gives its own. A step is never longer than a quarter of a second (a stall is not replayed).
void setFrameClock(std::function<double()> seconds);

}  // namespace phone_host
