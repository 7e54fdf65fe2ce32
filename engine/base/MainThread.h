#pragma once
// The engine's thread: the one that runs the frames. Work that arrives on another thread (a platform callback
// on a thread of its own) is queued here and runs at the start of the next frame, on the engine's thread.
#include <functional>

namespace eng::MainThread {

/// Makes the calling thread the engine's thread (the director does this on every frame).
void adoptCurrentThread();
/// True on the engine's thread; false on every other one, and on all threads before the first frame.
bool isCurrent();
/// Queues `task` for the start of the next frame. Any thread.
void post(std::function<void()> task);
/// Runs `task` now on the engine's thread, else queues it for the next frame.
void runOrPost(std::function<void()> task);
/// Runs what was queued, in order (the director calls it once per frame). Engine thread only.
void runPending();

} // namespace eng::MainThread
