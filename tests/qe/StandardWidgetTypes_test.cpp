// The widget types layouts may name: the engine's standard ones make their own classes, and the
// quest engine's types, registered before them, take none of their names.

#include "engine/gui/ButtonWidget.h"
#include "engine/gui/ComboBoxWidget.h"
#include "engine/gui/EditWidget.h"
#include "engine/gui/ImageWidget.h"
#include "engine/gui/LabelWidget.h"
#include "engine/gui/ListWidget.h"
#include "engine/gui/LuaWidget.h"
#include "engine/gui/ScrollWidget.h"
#include "engine/gui/TreeWidget.h"
#include "engine/gui/WidgetFactory.h"
#include "engine/gui/extra/CheckboxWidget.h"
#include "engine/gui/extra/ClipWidget.h"
#include "engine/gui/extra/FlashWidget.h"
#include "engine/gui/extra/ImageBoxWidget.h"
#include "engine/gui/extra/ProgressBarWidget.h"
#include "engine/gui/extra/RadioButtonGroupWidget.h"
#include "engine/gui/extra/SliderWidget.h"
#include "engine/gui/extra/TabWidget.h"
#include "engine/gui/extra/TableWidget.h"
#include "engine/gui/extra/TimeLineWidget.h"
#include "engine/gui/extra/ToolbarWidget.h"
#include "engine/gui/extra/TransformationWidget.h"
#include "qe/AlphaImageWidget.h"
#include "qe/ObjectsBoxWidget.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <set>
#include <string>
#include <typeinfo>

namespace {

using namespace zq::gui;

TEST(StandardWidgetTypes, EachNameMakesItsOwnClassAndNoQuestTypeTakesOne)
{
    // Pulled in so their registrations run in this program as in the game.
    (void)typeid(qe::CAlphaImageWidget);
    (void)typeid(qe::CObjectsBoxWidget);
    // Each name is paired with the exact class the factory must make; typeid on the dereferenced
    // widget gives its dynamic type, so a subclass or any other class fails the check.
    const struct {
        const char* name;
        const std::type_info& type;
    } standard[] = {
        {"label_widget", typeid(CLabelWidget)},
        {"image_widget", typeid(CImageWidget)},
        {"button_widget", typeid(CButtonWidget)},
        {"checkbox_widget", typeid(CCheckboxWidget)},
        {"scroll_widget", typeid(CScrollWidget)},
        {"list_widget", typeid(CListWidget)},
        {"combobox_widget", typeid(CComboBoxWidget)},
        {"edit_widget", typeid(CEditWidget)},
        {"slider_widget", typeid(CSliderWidget)},
        {"tab_widget", typeid(CTabWidget)},
        {"table_widget", typeid(CTableWidget)},
        {"image_box_widget", typeid(CImageBoxWidget)},
        {"radio_group_widget", typeid(CRadioButtonGroupWidget)},
        {"progress_bar_widget", typeid(CProgressBarWidget)},
        {"lua_widget", typeid(CLuaWidget)},
        {"clip_widget", typeid(CClipWidget)},
        {"toolbar_widget", typeid(CToolbarWidget)},
        {"time_line_widget", typeid(CTimeLineWidget)},
        {"transformation_widget", typeid(CTransformationWidget)},
        {"tree_widget", typeid(CTreeWidget)},
        {"flash_widget", typeid(CFlashWidget)},
    };
    const WidgetFactory& factory = WidgetFactory::Instance();
    std::set<std::string> names;
    for (const auto& row : standard) {
        names.insert(row.name);
        // The check stops at the first unregistered or unbuildable name, because the lines after
        // it use the made widget.
        ASSERT_TRUE(factory.IsRegistered(row.name)) << row.name;
        const boost::intrusive_ptr<CWidget> made(factory.CreateObject(row.name));
        ASSERT_NE(made, nullptr) << row.name;
        EXPECT_EQ(typeid(*made), row.type) << row.name;
    }
    // The set holds 21 names only if no name in the table repeats.
    EXPECT_EQ(names.size(), 21u);
    EXPECT_FALSE(factory.IsRegistered("window"));

    // Types of the quest engine not built yet are skipped; the two this program links must be there.
    EXPECT_TRUE(factory.IsRegistered("objects_box_widget"));
    EXPECT_TRUE(factory.IsRegistered("alpha_image_widget"));
    // No quest name may also be a standard name, and any quest name that is registered must build
    // a class different from every standard class.
    for (const char* name : {"scene_widget", "objects_box_widget", "alpha_image_widget", "minigame_widget"}) {
        EXPECT_EQ(names.count(name), 0u) << name;
        // Quest types that are not registered are skipped rather than failed.
        if (!factory.IsRegistered(name))
            continue;
        const boost::intrusive_ptr<CWidget> made(factory.CreateObject(name));
        ASSERT_NE(made, nullptr) << name;
        for (const auto& row : standard)
            EXPECT_NE(typeid(*made), row.type) << name << " makes a " << row.name;
    }
}

} // namespace
