#pragma once

#include "engine/core/FontDeclaration.h"
#include "engine/graphics/Font.h"
#include "engine/gui/Window.h"
#include "engine/misc/FileWatcher.h"

#include <cstdint>
#include <list>
#include <string>

namespace zq::core {
class DeclarationGroup;
}

namespace tavo {

// One font of the viewer: the font as the font manager made it (an empty font with the declared
// name when it was not made) and the description file it was made from.
struct FontViewerEntry {
    zq::graphics::CFont font;
    std::wstring path;
    zq::core::FontDeclaration declaration;
};

// A developer window for looking at the game's fonts: the combo box "combobox_fonts" lists the
// declared fonts, the edit field "edit_text" takes a sample text and the label "label_text", made
// by the window below the edit field, shows it in the chosen font (the first one from the start), a
// copy of its own, so that a label a script keeps outlives the window whole. A rewritten description
// file refreshes the sample. Escape ends the window's modal loop.
class CFontViewerWindow : public zq::gui::CWindow {
public:
    using Ptr = boost::intrusive_ptr<CFontViewerWindow>;
    using EntryList = std::list<FontViewerEntry>;

    // The fonts declared in the application's declarations.
    CFontViewerWindow();
    // The fonts declared in the group and its children; pollMs is how often the font files are
    // looked at.
    explicit CFontViewerWindow(const zq::core::DeclarationGroup& fonts,
                               uint32_t pollMs = zq::misc::CFileWatcher::kThreadPollMs);
    ~CFontViewerWindow() override;

    const EntryList& GetEntries() const { return m_Entries; }

    // Puts a new sample label in the selected entry's font 10 units below the edit field, in place
    // of the one there.
    void RebuildLabel();

    void OnChildAction(const char* action, zq::gui::CWidget* sender) override;
    bool OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast) override;
    void DoUpdate() override;

protected:
    void Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates) override;

private:
    void AddEntries(const zq::core::DeclarationGroup& group);
    void RemoveLabel();
    template <typename T>
    T* Child(const char* id) const;

    EntryList m_Entries;
    // Choices reported while the template loads are not the user's: no sample until Load is done.
    bool m_Loaded = false;
    zq::misc::CFileWatcher m_Watcher;
};

} // namespace tavo
