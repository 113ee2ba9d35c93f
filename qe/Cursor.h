#pragma once

#include "engine/misc/RefCountedObj.h"

#include <string>

namespace qe {

// The game's cursor decoration. So far only the hint text that the level sets when the focused
// object changes; the carried object and the drawing come with the cursor's own work.
class CCursor : public zq::misc::CRefCountedObj {
public:
    // Created on first use.
    static CCursor& Instance();
    static void DestroyInstance();

    // The text with its string ids resolved ("$12" becomes string 12, "$$" a dollar sign); the flag is
    // not used.
    void SetHintText(const std::string& text, bool show);
    std::wstring GetHintText() const { return m_HintText; }

private:
    CCursor() = default;
    ~CCursor() override;

    std::wstring m_HintText;
};

} // namespace qe
