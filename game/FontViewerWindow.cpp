#include "game/FontViewerWindow.h"

#include "engine/core/Application.h"
#include "engine/core/DeclarationGroup.h"
#include "engine/core/ResourceDeclarations.h"
#include "engine/graphics/FontManager.h"
#include "engine/gui/ComboBoxWidget.h"
#include "engine/gui/EditWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/WidgetManager.h"
#include "engine/misc/TextConvert.h"

#include <cstring>

namespace tavo {

namespace {

// The widget manager hands windows the engine's key code for Escape, not the character 27: with 27
// alone the modal viewer could never be closed. Both end it.
const int kKeyEscape = 27;
// The sample sits this far below the edit field.
const float kLabelGap = 10;

const zq::core::DeclarationGroup& ApplicationFonts()
{
    static const zq::core::DeclarationGroup none;
    return zq::core::g_Application ? zq::core::g_Application->GetResourceDeclarations().GetRootGroup() : none;
}

// The sample: a label that owns the font it shows. A script may take it and keep it past the viewer,
// whose list the font comes from.
class CSampleLabel : public zq::gui::CLabelWidget {
public:
    CSampleLabel(const zq::graphics::CFont& font, const std::wstring& text)
        : CLabelWidget(nullptr, text, Id("label_text"), 0, 0), m_Font(font)
    {
        SetFont(&m_Font);
    }

private:
    zq::graphics::CFont m_Font;
};

} // namespace

CFontViewerWindow::CFontViewerWindow() : CFontViewerWindow(ApplicationFonts()) {}

CFontViewerWindow::CFontViewerWindow(const zq::core::DeclarationGroup& fonts, uint32_t pollMs)
    : m_Watcher(true, 1000, pollMs)
{
    // The program starts with watching off; this window is what wants it.
    zq::misc::SetFileWatchingDisabled(false);
    AddEntries(fonts);
}

CFontViewerWindow::~CFontViewerWindow() = default;

// The fonts come from the declarations the font manager made them from, in the order it loads them:
// the child groups first, then the group's own fonts.
void CFontViewerWindow::AddEntries(const zq::core::DeclarationGroup& group)
{
    for (const zq::core::DeclarationGroup& child : group.GetChildren())
        AddEntries(child);
    for (const zq::core::FontDeclaration& declaration : group.GetFontDeclarations()) {
        FontViewerEntry entry;
        entry.declaration = declaration;
        entry.path = zq::misc::Utf8ToWide(declaration.GetFile());
        if (const zq::graphics::CFont* made = zq::core::CFontManager::Instance().GetItem(declaration.GetId().c_str()))
            entry.font = *made;
        else
            entry.font.SetName(declaration.GetId().Get());
        m_Watcher.WatchFile(entry.path, false);
        m_Entries.push_back(entry);
    }
}

template <typename T>
T* CFontViewerWindow::Child(const char* id) const
{
    return dynamic_cast<T*>(GetWidget(Id(id)).get());
}

void CFontViewerWindow::Load(const zq::core::CSettingsGroup& element, const zq::core::CSettingsGroup& templates)
{
    m_Loaded = false;
    CWindow::Load(element, templates);
    UpdateLayout();
    auto* combo = Child<zq::gui::CComboBoxWidget>("combobox_fonts");
    if (!combo) {
        m_Loaded = true;
        return;
    }
    for (const FontViewerEntry& entry : m_Entries)
        combo->AddLine(zq::misc::Utf8ToWide(entry.font.GetName().c_str()));
    // Quietly, and the first font's sample is shown at once: a viewer that shows nothing until a
    // font is picked by hand looks broken.
    if (!m_Entries.empty()) {
        combo->SelectLine(0, false);
        RebuildLabel();
    }
    m_Loaded = true;
}

bool CFontViewerWindow::OnKeyDown(int key, unsigned modifiers, int keyData, bool broadcast)
{
    if (key == kKeyEscape || key == zq::gui::ZQ_ESC) {
        EndModal(0);
        return true;
    }
    return CWindow::OnKeyDown(key, modifiers, keyData, broadcast);
}

void CFontViewerWindow::OnChildAction(const char* action, zq::gui::CWidget* sender)
{
    CWindow::OnChildAction(action, sender);
    if (!sender || !action || !m_Loaded)
        return;
    if (sender->GetId() == Id("combobox_fonts") && std::strcmp(action, "line_selected") == 0) {
        RebuildLabel();
    } else if (sender->GetId() == Id("edit_text") && std::strcmp(action, "text_changed") == 0) {
        auto* label = Child<zq::gui::CLabelWidget>("label_text");
        auto* edit = dynamic_cast<zq::gui::CEditWidget*>(sender);
        if (label && edit)
            label->SetText(edit->GetText());
    }
}

void CFontViewerWindow::RemoveLabel()
{
    if (zq::gui::CWidget* label = Child<zq::gui::CWidget>("label_text")) {
        label->AddFlags(FlagDead);
        RemoveDeadWidgets();
    }
}

void CFontViewerWindow::RebuildLabel()
{
    RemoveLabel();
    auto* combo = Child<zq::gui::CComboBoxWidget>("combobox_fonts");
    auto* edit = Child<zq::gui::CEditWidget>("edit_text");
    if (!combo || !edit)
        return;
    const int line = combo->GetSelectedLine();
    if (line < 0 || static_cast<size_t>(line) >= m_Entries.size())
        return;
    auto entry = m_Entries.begin();
    std::advance(entry, line);
    zq::gui::CLabelWidget::Ptr label(new CSampleLabel(entry->font, edit->GetText()));
    label->SetOffset(edit->GetOffset().x, edit->GetOffset().y + edit->GetSize().y + kLabelGap);
    AddWidget(label);
}

void CFontViewerWindow::DoUpdate()
{
    CWindow::DoUpdate();
    if (!m_Watcher.IsFilesChanged())
        return;
    auto* combo = Child<zq::gui::CComboBoxWidget>("combobox_fonts");
    const int selected = combo ? combo->GetSelectedLine() : -1;
    bool rebuild = false;
    for (const zq::misc::CFileWatcher::WatchEntry& changed : m_Watcher.GetChangedFiles()) {
        int position = 0;
        for (FontViewerEntry& entry : m_Entries) {
            if (entry.path == changed.path) {
                // The font manager's font is the one the game draws with: take it again.
                const char* id = entry.declaration.GetId().c_str();
                if (const zq::graphics::CFont* made = zq::core::CFontManager::Instance().GetItem(id))
                    entry.font = *made;
                rebuild = rebuild || position == selected;
            }
            ++position;
        }
    }
    m_Watcher.ResetChanges();
    if (rebuild && Child<zq::gui::CWidget>("label_text"))
        RebuildLabel();
}

} // namespace tavo
