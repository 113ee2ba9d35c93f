/*
 * Holds the process-wide factory pointer. It starts at a built-in factory whose every call fails,
 * and it goes back to that factory when Set is given null.
 */
#include "engine/platform/flash/FlashControlFactory.h"

namespace zq::platform::flash {

namespace {

// No Flash player exists for this platform.
class CNoFlashFactory : public CFlashControlFactory {
public:
    bool LoadModule(const char*) override { return false; }
    void FreeModule() override {}
    std::unique_ptr<CFlashControl> CreateFromModule() override { return nullptr; }
    std::unique_ptr<CFlashControl> CreateRegistered() override { return nullptr; }
};

CNoFlashFactory g_NoFlash;
CFlashControlFactory* g_Factory = &g_NoFlash;

} // namespace

CFlashControlFactory& CFlashControlFactory::Get()
{
    return *g_Factory;
}

void CFlashControlFactory::Set(CFlashControlFactory* factory)
{
    // Falling back here means Get can always dereference the pointer; the given factory is not
    // owned, so it must outlive its use.
    g_Factory = factory ? factory : &g_NoFlash;
}

} // namespace zq::platform::flash
