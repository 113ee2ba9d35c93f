#pragma once

#include "engine/platform/flash/FlashControl.h"

#include <memory>

namespace zq::platform::flash {

// Where Flash controls come from: the control module ("flash.ocx") loaded from the library
// search path, or the control registered with the system. This platform has neither, so the
// factory in place by default loads nothing and creates nothing; tests put in their own.
class CFlashControlFactory {
public:
    virtual ~CFlashControlFactory() = default;

    virtual bool LoadModule(const char* name) = 0;
    virtual void FreeModule() = 0;
    // Null when the module or the registered control cannot make one.
    virtual std::unique_ptr<CFlashControl> CreateFromModule() = 0;
    virtual std::unique_ptr<CFlashControl> CreateRegistered() = 0;

    // The factory in use; Set(nullptr) goes back to the default one. The caller keeps ownership.
    static CFlashControlFactory& Get();
    static void Set(CFlashControlFactory* factory);
};

} // namespace zq::platform::flash
