#pragma once

#include "engine/gui/LuaWidget.h"

namespace qe {

// The widget that shows an inventory box: a Lua widget whose look and clicks are all in its
// handler table. It also sees broadcast mouse-ups, so a drag that ends outside it is noticed.
class CObjectsBoxWidget : public zq::gui::CLuaWidget {
public:
    CObjectsBoxWidget();
    ~CObjectsBoxWidget() override;
};

} // namespace qe
