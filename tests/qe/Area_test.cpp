/*
 * Checks CArea, a polygon of CAreaPoint vertices, for four things: point containment by counting
 * edge crossings, finding the vertex or edge near a point, inserting and removing points, and a
 * save, load and clone round trip. The Polygon helper builds each area by inserting every point
 * after the one inserted before it. The list order is therefore the contour order, and the last
 * point closes back to the first.
 */
#include "QuestTestSupport.h"

#include "qe/Area.h"

using namespace questtest;
using qe::CArea;
using qe::CAreaPoint;

namespace {

// Passing nullptr as the point to insert after puts the new point at the front, as the later
// InsertPoint(front, nullptr) shows. On an empty area that makes it the first point, and each
// later point goes after `last`.
boost::intrusive_ptr<CArea> Polygon(std::initializer_list<Vector<float>> points)
{
    boost::intrusive_ptr<CArea> area(new CArea);
    CAreaPoint* last = nullptr;
    for (const Vector<float>& p : points) {
        boost::intrusive_ptr<CAreaPoint> point(new CAreaPoint(p));
        area->InsertPoint(point, last);
        last = point.get();
    }
    return area;
}

} // namespace

TEST(Area, HitTestCountsCrossingsOnBothSides)
{
    const auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const auto triangle = Polygon({{0, 0}, {10, 5}, {20, 0}});
    const auto line = Polygon({{0, 0}, {10, 10}});
    struct Case {
        const CArea* area;
        Vector<float> p;
        bool inside;
    };
    const Case cases[] = {
        {square.get(), {5, 5}, true},
        {square.get(), {10, 5}, true},  // on a vertical edge
        {square.get(), {5, 10}, false}, // on the top edge, which lies on the line
        {square.get(), {5, 0}, false},
        {square.get(), {15, 5}, false},
        {square.get(), {-1, 5}, false},
        {triangle.get(), {10, 2}, true},
        {triangle.get(), {5, 5}, false}, // level with the apex, whose neighbours are both below
        {triangle.get(), {10, -1}, false},
        {line.get(), {5, 5}, false}, // fewer than three points
    };
    for (const Case& c : cases)
        EXPECT_EQ(const_cast<CArea*>(c.area)->IsContains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Area, NearestPointPrefersTheFirstVertexOrEdgeInOrder)
{
    const auto square = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const CAreaPoint* first = square->GetPoints()[0].get();
    const CAreaPoint* last = square->GetPoints()[3].get();

    // (103, 0) is 3 away from the corner (100, 0), so the result is false with that corner's
    // point. Points near an edge instead give true with the edge's first point.
    EXPECT_EQ(square->GetNearestPoint({103, 0}), std::make_pair(false, square->GetPoints()[1].get()));
    // The edge from the last point back to the first.
    EXPECT_EQ(square->GetNearestPoint({3, 50}), std::make_pair(true, const_cast<CAreaPoint*>(last)));
    // (50, -3) is 3 below the edge from point 0 to point 1, so that edge is reported through its
    // first point, point 0.
    EXPECT_EQ(square->GetNearestPoint({50, -3}), std::make_pair(true, const_cast<CAreaPoint*>(first)));
    // The centre is 50 from every edge and corner, so nothing is near and the point is null.
    EXPECT_EQ(square->GetNearestPoint({50, 50}), std::make_pair(false, static_cast<CAreaPoint*>(nullptr)));
    EXPECT_TRUE(square->PointIsNearToContour({2, 2}));
    EXPECT_FALSE(square->PointIsNearToContour({50, 3}));
    // For this square the position is (50, 50), the middle of its four corners.
    EXPECT_EQ(square->GetPos(), Vector<float>(50, 50));

    boost::intrusive_ptr<CAreaPoint> front(new CAreaPoint({7, 7}));
    square->InsertPoint(front, nullptr);
    EXPECT_EQ(square->GetPoints()[0], front);
    square->RemovePoint(front.get());
    // A second removal of a point that is no longer in the area leaves the count at 4.
    square->RemovePoint(front.get());
    EXPECT_EQ(square->EnumPoints(), 4u);
    EXPECT_EQ(CArea().GetPos(), Vector<float>(0, 0));
}

TEST(Area, SaveLoadAndCloneKeepThePoints)
{
    auto area = Polygon({{0, 0}, {10.5f, 0}, {10, 10}});
    area->SetId("rug");
    area->SetHint("a rug");
    area->SetLuaScript("walk()", CBaseSceneObject::ScriptMouseEnter);
    const std::string xml = SavedText("areas", [&](zq::misc::CXmlElement& e) { area->Save(e, false); });
    zq::core::CSettings settings;
    ASSERT_TRUE(Parse(settings, xml)) << xml;
    CArea loaded;
    loaded.Load(settings.GetFirstChild().GetChildRef(zq::core::CSettingsGroup::Name("area")), false);
    ASSERT_EQ(loaded.EnumPoints(), 3u);
    EXPECT_EQ(loaded.GetPoints()[1]->GetPos(), Vector<float>(10.5f, 0));
    EXPECT_EQ(loaded.GetHint(), "a rug");
    EXPECT_EQ(loaded.GetLuaScript(CBaseSceneObject::ScriptMouseEnter), "walk()");

    // Saving with true writes no point elements, unlike the save above.
    const std::string state = SavedText("areas", [&](zq::misc::CXmlElement& e) { area->Save(e, true); });
    EXPECT_EQ(state.find("point"), std::string::npos) << state;

    boost::intrusive_ptr<CBaseSceneObject> copy(area->Clone());
    auto& clone = static_cast<CArea&>(*copy);
    ASSERT_EQ(clone.EnumPoints(), 3u);
    // The clone holds its own point objects, which keep the same positions.
    EXPECT_NE(clone.GetPoints()[0], area->GetPoints()[0]);
    EXPECT_EQ(clone.GetPoints()[2]->GetPos(), Vector<float>(10, 10));
    EXPECT_EQ(clone.GetId(), "rug");

    zq::core::CSettings empty;
    ASSERT_TRUE(Parse(empty, "<area id=\"none\"/>"));
    // Loading an element without points replaces the three points loaded earlier. The area is left
    // empty and contains nothing.
    loaded.Load(empty.GetFirstChildRef(), false);
    EXPECT_EQ(loaded.EnumPoints(), 0u);
    EXPECT_FALSE(loaded.IsContains({5, 1}));
}
