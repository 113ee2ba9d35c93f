// The memory a modal window keeps while it is up. A dialog's Lua widget makes and drops 20 values
// and 2 widgets every frame, and collects; the dialog is shown by DoModal inside a running call, as
// a script's bound call shows it, and the nested loop runs the application's frame steps. After 600
// and after 12,000 frames of the nested loop, still inside the call, it prints how many objects
// wait to be deleted and the heap in use, then the same after the call has returned.
//
//   bench_ModalFrames
#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/core/SettingsGroup.h"
#include "engine/core/SystemIntegration.h"
#include "engine/gui/Window.h"
#include "engine/gui/WidgetLoad.h"
#include "engine/lua/Lua.h"
#include "engine/luaapi/BindZQ.h"
#include "engine/misc/CallScope.h"
#include "engine/platform/sys/FileSystem.h"

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kScript[] = R"(
Dialog = {}
function Dialog.DoUpdate(widget)
    local values = {}
    for i = 1, 20 do
        values[i] = zq.misc.FloatVector(i, i)
    end
    local a, b = zq.gui.CLabelWidget(), zq.gui.CLabelWidget()
    values, a, b = nil, nil, nil
    collectgarbage()
    return true
end
)";

const char kLayout[] = R"(<?xml version="1.0"?>
<root><GUITemplates/><window id="dialog" width="200" height="100">
<lua_widget id="maker" lua="main" lua_overload_table="Dialog" width="20" height="20"/>
</window></root>)";

struct Sample
{
    int frame;
    std::size_t waiting;
    double heapMiB;
};

double HeapMiB()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// The platform of a program without a window: the nested loop runs frame steps only, and notes the
// figures at the frames asked for.
class LoopOnly : public zq::core::CSystemIntegration
{
public:
    bool Init() override { return true; }
    void Run() override {}
    void Stop() override {}
    void Shutdown() override {}
    bool CheckSingleInstance() override { return true; }
    void RunLoop() override
    {
        for (int frame = 1; frame <= frames; ++frame) {
            TickApplication();
            if (frame == 600 || frame == frames)
                samples.push_back({frame, zq::misc::CCallScope::GetRetiredCount(), HeapMiB()});
        }
    }
    void Quit() override {}
    bool ApplyScreenMode(bool, bool, int, int) override { return true; }
    bool GetDesktopResolution(int& width, int& height) override
    {
        width = 1024;
        height = 768;
        return true;
    }
    zq::platform::Message& GetCurrentMessage() override { return m_Message; }
    zq::platform::LResult DefaultMessageHandler() override { return 0; }
    void GetClientArea(zq::misc::Rect<int>& area) override { area = zq::misc::Rect<int>(0, 0, 1024, 768); }
    void AdjustWindowArea(zq::misc::Rect<int>&) override {}
    void GetDesktopWorkArea(zq::misc::Rect<int>& area) override
    {
        area = zq::misc::Rect<int>(0, 0, 1024, 768);
    }
    void ScreenToClientPoint(zq::misc::Vector<int>&) override {}
    void ClientToScreenPoint(zq::misc::Vector<int>&) override {}
    void SetMousePos(const zq::misc::Vector<int>&) override {}
    void GetMousePos(zq::misc::Vector<int>& point) override { point = zq::misc::Vector<int>(-1, -1); }
    void SetCursorKind(int, bool) override {}
    int GetCursorKind() const override { return 0; }
    void ShowSystemCursor(bool) override {}
    bool IsSystemCursorVisible() const override { return true; }
    zq::misc::Vector<float> GetDpiScale() override { return zq::misc::Vector<float>(1.0f, 1.0f); }

    int frames = 12000;
    std::vector<Sample> samples;

private:
    zq::platform::Message m_Message;
};

} // namespace

int main()
{
    // Files the application writes (its log) go to a folder of this run's own.
    std::string folder = zq::platform::TempFolder() + "/bench_modal_XXXXXX";
    if (!mkdtemp(folder.data()))
        return 1;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (chdir(folder.c_str()) != 0)
        return 1;

    LoopOnly platform;
    std::vector<Sample> after;
    {
        zq::core::CApplication app;
        app.SetSystemIntegration(&platform);
        zq::lua::CLua lua("main", false);
        zq::lua::BindZQ(lua);
        lua.Run(std::string(kScript));

        zq::core::CSettings layout;
        layout.ParseXml(std::string(kLayout));
        const zq::core::CSettingsGroup& root = layout.GetFirstChild();
        const zq::gui::CWindow::Ptr main(new zq::gui::CWindow());
        app.SetMainWindow(main);
        app.Tick();
        const zq::gui::CWindow::Ptr dialog(new zq::gui::CWindow());
        {
            const zq::gui::CWidgetLoad load(*dialog, root.GetChild("window"), root.GetChild("GUITemplates"));
        }
        const double heapBefore = HeapMiB();
        {
            // As a script's call to DoModal runs it.
            const zq::misc::CCallScope call;
            main->DoModal(dialog);
        }
        after.push_back({0, zq::misc::CCallScope::GetRetiredCount(), HeapMiB()});
        std::printf("heap before the modal: %.2f MiB\n", heapBefore);
        app.SetMainWindow(zq::gui::CWindow::Ptr());
        app.Tick();
    }
    for (const Sample& s : platform.samples)
        std::printf("after %5d modal frames: %7zu objects waiting, heap %.2f MiB\n", s.frame, s.waiting,
                    s.heapMiB);
    for (const Sample& s : after)
        std::printf("after the modal returned: %7zu objects waiting, heap %.2f MiB\n", s.waiting, s.heapMiB);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
