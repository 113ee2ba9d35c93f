#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace zqtest {

// Permission bits stop a player but never root, so a test of what they refuse runs its steps as a
// player: under root the user nobody (65534) in a child process, otherwise the test's own user in
// this process. Whatever the steps must reach is given to the player first (Give), and the folders
// above it must let others pass.
class AsPlayer {
public:
    // True when the player is another user than the test's.
    static bool IsOtherUser();
    static uid_t Uid();
    static gid_t Gid();
    // Makes the file or folder the player's (under root); true when it is.
    static bool Give(const std::string& path);
    // Runs the steps as the player. The steps answer what went wrong, empty when nothing did; so
    // does Run, which adds how a child process failed. What the steps logged is in the engine's log.
    static std::string Run(const std::function<std::string()>& steps);
};

// Runs the steps in a child process of the test's, for what must not reach the test's own process (a
// size limit on files, a signal that ends a process): after set-up, when given, answers true. The
// steps answer what went wrong, empty when nothing did; so does the call, which adds how the child
// failed (a signal that ended it, say).
std::string InChildProcess(const std::function<std::string()>& steps,
                           const std::function<bool()>& setUp = {});

} // namespace zqtest
