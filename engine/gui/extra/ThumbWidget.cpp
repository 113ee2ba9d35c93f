/*
 * A thumb placed by its centre; every press on it is consumed and reported to its parent as
 * "selected".
 */
#include "engine/gui/extra/ThumbWidget.h"

namespace zq::gui {

CThumbWidget::CThumbWidget(const graphics::CImage& image) : CImageWidget(image, "thumb", 0, 0) {}

CThumbWidget::~CThumbWidget() = default;

void CThumbWidget::SetOffset(float x, float y)
{
    // x is the centre: a thumb 10 wide given 50 sits at 45.
    CImageWidget::SetOffset(x - GetSize().x / 2, y);
}

bool CThumbWidget::OnMouseDown(const misc::Vector<int>&, int, unsigned, bool)
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("selected", this);
    return true;
}

} // namespace zq::gui
