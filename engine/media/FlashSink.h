#pragma once

#include "engine/platform/flash/FlashControl.h"

#include <cstdint>

namespace zq::graphics {

class CFlash;

// Receives the control's events. Reference counted; Release deletes it at count 0.
class CFlashSink : public platform::flash::CFlashEvents {
public:
    enum DispId : int32_t {
        DispReadyStateChange = -609,
        DispProgress = 1958,
        DispFSCommand = 150,
    };

    explicit CFlashSink(CFlash* owner) : m_Owner(owner) {}

    void AddRef() override { ++m_RefCount; }
    void Release() override;
    int32_t Invoke(int32_t dispId, const std::vector<platform::flash::FlashEventArg>& args) override;

    // Connects to the control's events; false when the control refuses.
    bool Connect(platform::flash::CFlashControl* control);
    void Disconnect();

    CFlash* GetOwner() const { return m_Owner; }
    uint32_t GetCookie() const { return m_Cookie; }

private:
    ~CFlashSink() override = default;

    platform::flash::CFlashControl* m_Control = nullptr;
    uint32_t m_Cookie = 0;
    uint32_t m_RefCount = 0;
    CFlash* m_Owner;
};

} // namespace zq::graphics
