#pragma once

#include "engine/platform/flash/FlashControl.h"

#include <cstdint>

namespace zq::graphics {

class CFlash;

// The windowless in-place site of a hosted control. It has no window, device context, capture or
// container to offer, so most requests get fixed answers. Reference counted; Release deletes it at
// count 0.
class CControlSite : public platform::flash::CFlashSite {
public:
    CControlSite() = default;

    void SetOwner(CFlash* owner) { m_Owner = owner; }
    CFlash* GetOwner() const { return m_Owner; }

    void AddRef() override { ++m_RefCount; }
    void Release() override;

    int32_t GetWindow() override { return platform::flash::ResultFail; }
    int32_t CanWindowlessActivate() override { return platform::flash::ResultOk; }
    int32_t GetDC() override { return platform::flash::ResultInvalidArgument; }
    int32_t ReleaseDC() override { return platform::flash::ResultInvalidArgument; }
    int32_t InvalidateRect() override { return platform::flash::ResultOk; }
    int32_t GetCapture() override { return platform::flash::ResultFalse; }
    int32_t SetCapture(bool) override { return platform::flash::ResultFalse; }
    int32_t GetFocus() override { return platform::flash::ResultOk; }
    int32_t SetFocus(bool) override { return platform::flash::ResultOk; }
    int32_t OnDefWindowMessage() override { return platform::flash::ResultFalse; }
    int32_t AdjustRect(int32_t* rect) override;
    int32_t GetMoniker(void** moniker) override;
    int32_t GetContainer() override { return platform::flash::ResultNoInterface; }
    int32_t ShowObject() override { return platform::flash::ResultNotImplemented; }

private:
    ~CControlSite() override = default;

    uint32_t m_RefCount = 0;
    CFlash* m_Owner = nullptr;
};

} // namespace zq::graphics
