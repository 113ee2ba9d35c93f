/*
 * Test doubles for the engine's Flash control layer: a factory that passes itself to the base
 * class's Set while it lives, and fake controls that log each call they care about as a text line
 * in a shared record and answer from it. The factory and the control both hold the record by
 * shared_ptr, so a test can read it through Last() or records[i] after the control is gone. Flags
 * on the record (refuseMovies, offerRects, playing, fill) steer a control's answers. Flags on the
 * factory steer which creation path succeeds.
 */
#pragma once

#include "engine/platform/flash/FlashControlFactory.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zqtest {

// What a fake control saw and what it answers; it outlives the control so tests can read it.
struct FakeFlashRecord {
    // One line per logged call, in order, with any arguments turned to text. IsPlaying,
    // SetVariable, GetVariable, TotalFrames, CurrentFrame and FlashVersion log nothing.
    std::vector<std::string> calls;
    std::map<std::wstring, std::wstring> variables;
    std::wstring movie;
    bool playing = false;
    // When set, PutMovie still logs its call but returns false and leaves movie as it was.
    bool refuseMovies = false;
    // When false, SetObjectRects returns false before logging, so the call never appears in calls.
    bool offerRects = true;
    int32_t version = 0;
    // Value Draw writes into every pixel of the target.
    uint32_t fill = 0xFF112233u;
    // Set by Advise and cleared by Unadvise, so tests can call the sink the way the control would.
    zq::platform::flash::CFlashEvents* events = nullptr;
    // Site given to SetClientSite. InPlaceActivate's argument is not recorded.
    zq::platform::flash::CFlashSite* site = nullptr;
    bool closed = false;
};

class FakeFlashControl : public zq::platform::flash::CFlashControl {
public:
    // Shares the record with the factory, so it stays readable after the control is destroyed.
    explicit FakeFlashControl(std::shared_ptr<FakeFlashRecord> record) : m_R(std::move(record)) {}

    void SetClientSite(zq::platform::flash::CFlashSite* site) override { m_R->site = site; Log("SetClientSite"); }
    void SetWMode(const std::wstring& mode) override { Log("SetWMode " + Narrow(mode)); }
    void SetScaleMode(int mode) override { Log("SetScaleMode " + std::to_string(mode)); }
    bool InPlaceActivate(zq::platform::flash::CFlashSite*) override { Log("InPlaceActivate"); return true; }
    uint32_t Advise(zq::platform::flash::CFlashEvents* events) override
    {
        m_R->events = events;
        Log("Advise");
        // A fixed cookie, which tests expect back as "Unadvise 7".
        return 7;
    }
    void Unadvise(uint32_t cookie) override
    {
        m_R->events = nullptr;
        Log("Unadvise " + std::to_string(cookie));
    }
    void Close() override { m_R->closed = true; Log("Close"); }
    bool PutMovie(const std::wstring& path) override
    {
        Log("PutMovie " + Narrow(path));
        if (m_R->refuseMovies)
            return false;
        m_R->movie = path;
        return true;
    }
    void Play() override { m_R->playing = true; Log("Play"); }
    void StopPlay() override { m_R->playing = false; Log("StopPlay"); }
    void GotoFrame(int32_t frame) override { Log("GotoFrame " + std::to_string(frame)); }
    bool IsPlaying() override { return m_R->playing; }
    void SetVariable(const std::wstring& name, const std::wstring& value) override { m_R->variables[name] = value; }
    std::wstring GetVariable(const std::wstring& name) override
    {
        auto it = m_R->variables.find(name);
        return it == m_R->variables.end() ? std::wstring() : it->second;
    }
    // Fixed answers (40 here, 3 below) that tests check pass through unchanged.
    int32_t TotalFrames() override { return 40; }
    int32_t CurrentFrame() override { return 3; }
    void SetQuality(const std::wstring& name) override { Log("SetQuality " + Narrow(name)); }
    int32_t FlashVersion() override { return m_R->version; }
    bool SetObjectRects(int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        if (!m_R->offerRects)
            return false;
        Log("SetObjectRects " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
            std::to_string(b));
        return true;
    }
    void Draw(const zq::platform::flash::FlashDrawTarget& target) override
    {
        Log("Draw " + std::to_string(target.width) + "x" + std::to_string(target.height));
        for (uint32_t y = 0; y < target.height; ++y) {
            // Rows are pitch bytes apart, so each row's address is taken from the byte pointer.
            // Each row holds width 32-bit pixels. For a 4x3 target, all 12 pixels get fill.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.bits) + y * target.pitch);
            for (uint32_t x = 0; x < target.width; ++x)
                row[x] = m_R->fill;
        }
    }

private:
    // Casts each wide character to char, so logged paths and modes compare with the narrow
    // literals in the tests.
    static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
    void Log(const std::string& line) { m_R->calls.push_back(line); }

    std::shared_ptr<FakeFlashRecord> m_R;
};

// Hands out fake controls from the module or as the registered control, and counts module loads.
class FakeFlashFactory : public zq::platform::flash::CFlashControlFactory {
public:
    // When false, LoadModule fails, and the caller has to use CreateRegistered instead.
    bool moduleAvailable = true;
    bool registeredAvailable = true;
    int moduleLoads = 0;
    int moduleFrees = 0;
    std::vector<std::string> creations;
    std::vector<std::shared_ptr<FakeFlashRecord>> records;
    // Copied into each record Make creates, so that control's FlashVersion answers it.
    int32_t version = 0;

    FakeFlashFactory() { Set(this); }
    ~FakeFlashFactory() override { Set(nullptr); }

    bool LoadModule(const char* name) override
    {
        // Only the exact name flash.ocx loads. Any other name, or an unavailable module, fails
        // without counting a load.
        if (std::string(name) != "flash.ocx" || !moduleAvailable)
            return false;
        ++moduleLoads;
        return true;
    }
    void FreeModule() override { ++moduleFrees; }
    std::unique_ptr<zq::platform::flash::CFlashControl> CreateFromModule() override { return Make("module"); }
    std::unique_ptr<zq::platform::flash::CFlashControl> CreateRegistered() override
    {
        // Null when registeredAvailable is false, which lets tests reach the no-control path.
        return registeredAvailable ? Make("registered") : nullptr;
    }

    // Record of the most recently made control. At least one control must have been made.
    FakeFlashRecord& Last() { return *records.back(); }

private:
    // Logs the origin in creations and pushes a fresh record shared with the new control, so
    // records[i] belongs to the i-th control made.
    std::unique_ptr<zq::platform::flash::CFlashControl> Make(const char* from)
    {
        creations.push_back(from);
        records.push_back(std::make_shared<FakeFlashRecord>());
        records.back()->version = version;
        return std::make_unique<FakeFlashControl>(records.back());
    }
};

} // namespace zqtest
