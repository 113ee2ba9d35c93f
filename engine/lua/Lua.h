#pragma once

#include "engine/lua/Host.h"
#include "engine/misc/TrackedObj.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zq::misc {
class CFileWatcher;
}

namespace zq::lua {

// The engine's script host: the standard libraries and LuaFileSystem, scripts from the resource pack
// or loose files, hot reload of the scripts it loaded, and errors shown to the user ("Lua Error" box)
// and logged. Hosts with a name are found by it and have their collectors stepped by the frame
// tick. Whoever creates a host owns it; others (a script that looked it up by name) see it go, as a
// tracked object. Every call leaves the Lua stack as high as it found it. Main thread only.
class CLua : public mluabind::CHost, public misc::CTrackedObj {
public:
    static constexpr uint32_t kWatchPollMs = 1000;
    static constexpr uint32_t kGcStepInterval = 1000;
    static constexpr int kGcStepValue = 5;

    // A non-empty name is registered unless another live host has it already; the new host then
    // stays unregistered. watchPollMs, how often the watcher looks at each script, is shortened only
    // by tests.
    CLua(const std::string& name, bool watch, uint32_t watchPollMs = kWatchPollMs);
    // Ends the host's life (handles to it read as gone from then on), unregisters the host when it
    // is the one registered under its name, closes the state, then stops the watcher.
    ~CLua() override;

    // The registered host of that name; null for none, and for an empty name.
    static CLua* GetLua(const std::string& name);

    // Lets go of a host its owner no longer wants. One that is not running a script is deleted at
    // once. One that is (its owner let go of it from a script it runs, or from one it called) cannot
    // be deleted under that script: it leaves its name at once, so that GetLua no longer finds it and
    // a new host may take the name, and is deleted by the first DeleteReleasedHosts after its script
    // has ended. Deleting it when the script returns would free it under the engine code that called
    // the script, which may call it again.
    static void Release(CLua* host);
    // Deletes the released hosts no longer running a script; the frame's collector step calls it,
    // and a program does before it ends. Returns how many it deleted.
    static int DeleteReleasedHosts();
    std::string GetId() const { return m_Name; }

    // Runs one script file, from the pack or loose. A missing file is skipped silently; errors are
    // reported. A watching host watches the path either way, so a fixed or new file is loaded by
    // CheckFileChanges.
    void LoadScript(const std::string& path);
    // LoadScript for every file directly inside the folder (given with its trailing '/') whose name
    // ends in ".lua", in the pack's order or by name for loose files.
    void LoadLuaScripts(const std::string& folder);
    // Runs a chunk; false after a reported syntax or run-time error. The wide form runs the text
    // converted to the system code page.
    bool Run(const std::string& text);
    bool Run(const std::wstring& text);
    // Runs again every script the watcher saw change since the last check.
    void CheckFileChanges();

    // Deletes the released hosts that have ended their scripts; then, at most once per
    // kGcStepInterval ms of application time, one collector step on every named host, in name order.
    // Returns the number of hosts stepped.
    static int StepGarbageCollectors();

    // Shows the text in a "Lua Error" box and logs it on channel "lua" at level 3, then returns.
    void ReportError(const char* fmt, ...) override __attribute__((format(printf, 2, 3)));
    // Reports the error value on the top of the stack and pops it. A value without a text form is
    // only logged, as a warning, and left where it is.
    virtual void ReportLuaError();

private:
    // Whether a script runs in the host's state now.
    bool IsRunning() const;
    // Takes the host's name out of the registry when the host is the one registered under it.
    void Unregister();

    std::string m_Name;
    std::unique_ptr<misc::CFileWatcher> m_Watcher;
};

} // namespace zq::lua
