#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zq::platform::flash {

// Result codes of the control's interfaces, with their Windows values kept.
enum : int32_t {
    ResultOk = 0,
    ResultFalse = 1,
    ResultNotImplemented = static_cast<int32_t>(0x80004001),
    ResultNoInterface = static_cast<int32_t>(0x80004002),
    ResultFail = static_cast<int32_t>(0x80004005),
    ResultInvalidArgument = static_cast<int32_t>(0x80070057),
    ResultMemberNotFound = static_cast<int32_t>(0x80020003),
};

// One argument of an event: the control passes strings and numbers.
struct FlashEventArg {
    bool isString = false;
    std::wstring text;
    double number = 0.0;
};

// The receiver of the control's events (the host's event sink).
class CFlashEvents {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual int32_t Invoke(int32_t dispId, const std::vector<FlashEventArg>& args) = 0;

protected:
    virtual ~CFlashEvents() = default;
};

// The windowless in-place site the host gives the control: what the control may ask of it.
class CFlashSite {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual int32_t GetWindow() = 0;
    virtual int32_t CanWindowlessActivate() = 0;
    virtual int32_t GetDC() = 0;
    virtual int32_t ReleaseDC() = 0;
    virtual int32_t InvalidateRect() = 0;
    virtual int32_t GetCapture() = 0;
    virtual int32_t SetCapture(bool capture) = 0;
    virtual int32_t GetFocus() = 0;
    virtual int32_t SetFocus(bool focus) = 0;
    virtual int32_t OnDefWindowMessage() = 0;
    // Null rect: invalid argument.
    virtual int32_t AdjustRect(int32_t* rect) = 0;
    // Clears the out pointer.
    virtual int32_t GetMoniker(void** moniker) = 0;
    virtual int32_t GetContainer() = 0;
    virtual int32_t ShowObject() = 0;

protected:
    virtual ~CFlashSite() = default;
};

// Where the control draws: 32-bit pixels 0xAARRGGBB, `pitch` bytes from row to row.
struct FlashDrawTarget {
    void* bits = nullptr;
    int32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// One Flash control: its OLE object, its in-place and view objects and its scripting interface in
// one. A failing call answers false (or a negative count).
class CFlashControl {
public:
    virtual ~CFlashControl() = default;

    virtual void SetClientSite(CFlashSite* site) = 0;
    virtual void SetWMode(const std::wstring& mode) = 0;
    virtual void SetScaleMode(int mode) = 0;
    virtual bool InPlaceActivate(CFlashSite* site) = 0;
    // Connects the event receiver; the cookie for Unadvise, 0 when refused.
    virtual uint32_t Advise(CFlashEvents* events) = 0;
    virtual void Unadvise(uint32_t cookie) = 0;
    // Closes the OLE object without saving.
    virtual void Close() = 0;

    virtual bool PutMovie(const std::wstring& path) = 0;
    virtual void Play() = 0;
    virtual void StopPlay() = 0;
    virtual void GotoFrame(int32_t frame) = 0;
    virtual bool IsPlaying() = 0;
    virtual void SetVariable(const std::wstring& name, const std::wstring& value) = 0;
    virtual std::wstring GetVariable(const std::wstring& name) = 0;
    virtual int32_t TotalFrames() = 0;
    virtual int32_t CurrentFrame() = 0;
    virtual void SetQuality(const std::wstring& name) = 0;
    // The version as major << 16 | minor.
    virtual int32_t FlashVersion() = 0;

    // Whether the control offers its in-place object; false leaves the rectangles unset.
    virtual bool SetObjectRects(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void Draw(const FlashDrawTarget& target) = 0;
};

} // namespace zq::platform::flash
