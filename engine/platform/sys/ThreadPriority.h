#pragma once

namespace zq::platform {

// Thread priorities with the Windows levels.
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Best effort: sets the calling thread's nice value for the level (5 steps per level, time
// critical as the highest). Raising a thread above normal needs a privilege ordinary users lack,
// so the program must work the same when this returns false; nothing is logged.
bool SetCurrentThreadPriority(int level);

// The nice value a level maps to.
int NiceValueForPriority(int level);

} // namespace zq::platform
