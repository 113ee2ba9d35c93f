#pragma once

#include "engine/gui/ImageWidget.h"
#include "engine/gui/Widget.h"

namespace zq::gui {

// A panel over a stretched background that the user drags about by its bare parts; the widgets on it
// take their presses as usual. Moves and the release come by broadcast too, so a held toolbar
// follows a pointer that runs ahead of it.
class CToolbarWidget : public CWidget {
public:
    using Ptr = boost::intrusive_ptr<CToolbarWidget>;

    CToolbarWidget();
    ~CToolbarWidget() override;

    void SetDraggable(bool draggable) { m_Draggable = draggable; }
    bool IsDraggable() const { return m_Draggable; }
    bool IsDragging() const { return m_Dragging; }
    const CImageWidget::Ptr& GetBack() const { return m_Back; }

    bool OnMouseMove(const misc::Vector<int>& pos, unsigned modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, unsigned modifiers, bool broadcast) override;

protected:
    // No template: "draggable" and "back_image" come from the element; the toolbar takes the
    // picture's size unless the common keys size it.
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

private:
    // Keeps the grab point under the pointer.
    void Follow(const misc::Vector<int>& pos);

    bool m_Draggable = true;
    bool m_Dragging = false;
    misc::Vector<float> m_GrabPoint;
    CImageWidget::Ptr m_Back;
};

} // namespace zq::gui
