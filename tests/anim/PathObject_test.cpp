/*
 * Tests for CPathObject, a curve of anchor points with two handles each, joined into segments. The
 * last segment joins back to the first point only when the path is closed. The fixture builds raw
 * path descriptions (a header, then points) whose contour maps the unit square onto 0..100 at a
 * placement, loads them into a CPathObject, and keeps each description alive for reloading. The
 * tests cover segment bookkeeping under SetClosed and AddPoint, length, point lookup by parameter
 * along the length, nearest-parameter search, containment, and cases with zero or one segment.
 * They also check that clones and reloads keep points of their own.
 */
#include "ClipObjectTestSupport.h"

#include <cmath>

using namespace cliptest;
using zq::misc::anim::PathPoint;

namespace {

// A point whose handles sit on its anchor: segments between such points are straight lines.
PathPoint Straight(float x, float y)
{
    PathPoint p;
    p.x1 = p.x2 = p.ax = x;
    p.y1 = p.y2 = p.ay = y;
    return p;
}

// A path description whose placement maps path coordinates 0..1 onto 0..100 at (px, py).
class PathDescription
{
public:
    PathDescription(const std::vector<PathPoint>& points, bool closed, float px = 0.0f, float py = 0.0f)
    {
        // The buffer is the PathTypeData header immediately followed by the points, copied as raw
        // bytes.
        std::vector<uint8_t> data(sizeof(zq::misc::anim::PathTypeData) + points.size() * sizeof(PathPoint));
        zq::misc::anim::PathTypeData head;
        head.closed = closed ? 1 : 0;
        head.pointCount = static_cast<uint8_t>(points.size());
        std::memcpy(data.data(), &head, sizeof(head));
        if (!points.empty())
            std::memcpy(data.data() + sizeof(head), points.data(), points.size() * sizeof(PathPoint));
        m_Description = std::make_unique<Description>(ClipObjectBase::KindPath, std::vector<KeyPoint>{},
                                                      std::vector<std::pair<int, std::string>>{}, data.data(),
                                                      data.size());
        ClipObjectBase* d = m_Description->Get();
        d->x = px;
        d->y = py;
        // A 100-unit square contour, so path coordinate 1 lands at 100 units from the placement.
        const float contour[8] = {0, 0, 100, 0, 100, 100, 0, 100};
        std::memcpy(d->contour, contour, sizeof(contour));
    }

    ClipObjectBase* Get() { return m_Description->Get(); }

private:
    std::unique_ptr<Description> m_Description;
};

class PathObjectTest : public ClipTimeTest
{
protected:
    std::unique_ptr<CPathObject> Load(const std::vector<PathPoint>& points, bool closed, float px = 0.0f,
                                      float py = 0.0f)
    {
        // The description is kept in the fixture so a test can load the same one again later.
        m_Descriptions.push_back(std::make_unique<PathDescription>(points, closed, px, py));
        auto path = std::make_unique<CPathObject>();
        path->Load(m_Descriptions.back()->Get(), nullptr);
        return path;
    }

    std::vector<std::unique_ptr<PathDescription>> m_Descriptions;
};

void ExpectNear(const Vector<float>& actual, float x, float y, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, x, tolerance) << what;
    EXPECT_NEAR(actual.y, y, tolerance) << what;
}

} // namespace

TEST_F(PathObjectTest, SegmentsFollowPointsAndTheClosedFlag)
{
    // The square's corners at 0..100: the closing segment comes and goes with the flag.
    auto path = Load({Straight(0, 0), Straight(1, 0), Straight(1, 1)}, true);
    ASSERT_EQ(path->GetSegments().size(), 3u);
    // Two sides of 100 plus the diagonal: 200 + 100√2 ≈ 341.42.
    EXPECT_NEAR(path->GetLength(), 200.0f + 100.0f * std::sqrt(2.0f), 0.01f);
    EXPECT_EQ(path->GetSegments().back().a, 2);
    EXPECT_EQ(path->GetSegments().back().b, 0);

    path->SetClosed(false);
    EXPECT_FALSE(path->IsClosed());
    ASSERT_EQ(path->GetSegments().size(), 2u);
    EXPECT_NEAR(path->GetLength(), 200.0f, 0.01f);
    // The end of an open path is its last anchor.
    ExpectNear(path->GetPointAt(1.0f), 100, 100, 0.01f, "open end");

    path->SetClosed(true);
    ASSERT_EQ(path->GetSegments().size(), 3u);
    ExpectNear(path->GetPointAt(1.0f), 0, 0, 0.01f, "closed end");

    // A point added to a closed path goes before the closing segment.
    path->AddPoint(Straight(0, 1));
    ASSERT_EQ(path->GetSegments().size(), 4u);
    EXPECT_EQ(path->GetSegments()[2].b, 3);
    EXPECT_EQ(path->GetSegments()[3].a, 3);
    EXPECT_NEAR(path->GetLength(), 400.0f, 0.01f);
}

TEST_F(PathObjectTest, AnchorsOutsideTheUnitSquareAreDropped)
{
    struct Case
    {
        float x, y;
        bool kept;
    };
    // Bounds are inclusive at 0 and 1. Anything just outside, and NaN, is rejected by AddPoint.
    const Case cases[] = {{0, 0, true},      {1, 1, true},      {0.5f, 0.5f, true}, {-0.01f, 0.5f, false},
                          {1.01f, 0.5f, false}, {0.5f, -0.01f, false}, {0.5f, 1.01f, false}, {NAN, 0.5f, false}};
    for (const Case& c : cases) {
        CPathObject path;
        path.AddPoint(Straight(c.x, c.y));
        EXPECT_EQ(path.GetPoints().size(), c.kept ? 1u : 0u) << c.x << ", " << c.y;
    }
}

TEST_F(PathObjectTest, PointAtParameterWalksTheLength)
{
    // Open L: 100 right, then 100 down, placed at (10, 20).
    auto path = Load({Straight(0, 0), Straight(1, 0), Straight(1, 1)}, false, 10, 20);
    struct Case
    {
        float k, x, y;
    };
    // The length is 200. k = 0.25 is 50 along the top edge, giving (60, 20). k = 0.75 is 150,
    // which is 50 down the second edge, giving (110, 70). Parameters outside 0..1 clamp to the
    // ends.
    const Case cases[] = {{0.0f, 10, 20}, {-3.0f, 10, 20}, {0.25f, 60, 20}, {0.5f, 110, 20},
                          {0.75f, 110, 70}, {1.0f, 110, 120}, {7.0f, 110, 120}};
    for (const Case& c : cases)
        ExpectNear(path->GetPointAt(c.k), c.x, c.y, 0.05f, ("k " + std::to_string(c.k)).c_str());

    // Moving the placement moves the curve with it.
    path->DoSetPos(Vector<float>(0, 0));
    // With the placement at the origin, k = 0.5 is the corner at (100, 0).
    ExpectNear(path->GetPointAt(0.5f), 100, 0, 0.05f, "moved");
}

TEST_F(PathObjectTest, NearestParameterLandsBackOnTheCurve)
{
    // A curved closed path: handles pull the segments out of line.
    PathPoint a = Straight(0.1f, 0.5f);
    a.x1 = 0.1f;
    a.y1 = 0.0f;
    a.x2 = 0.1f;
    a.y2 = 1.0f;
    PathPoint b = Straight(0.9f, 0.5f);
    b.x1 = 0.9f;
    b.y1 = 1.0f;
    b.x2 = 0.9f;
    b.y2 = 0.0f;
    auto path = Load({a, b}, true);
    ASSERT_EQ(path->GetSegments().size(), 2u);
    for (float k : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 0.95f}) {
        const Vector<float> onCurve = path->GetPointAt(k);
        Vector<float> offset(99, 99);
        // offset starts at nonsense values to show it is overwritten.
        const float found = path->GetNearestParameter(onCurve, offset);
        const Vector<float> back = path->GetPointAt(found);
        // 1/16 sampling of a curve this size keeps the chords within a unit of it.
        EXPECT_LT(std::sqrt((back - onCurve).ModSqr()), 1.0f) << "k " << k << " found " << found;
        EXPECT_LT(std::sqrt(offset.ModSqr()), 1.0f) << "k " << k;
    }
    // Away from the curve the offset leads from the point to it.
    Vector<float> offset;
    const float k = path->GetNearestParameter(Vector<float>(50, 50), offset);
    const Vector<float> reached = Vector<float>(50, 50) + offset;
    // Moving by the offset lands on the curve, so a second search from there needs almost no
    // offset.
    Vector<float> again;
    path->GetNearestParameter(reached, again);
    EXPECT_LT(std::sqrt(again.ModSqr()), 0.01f);
    EXPECT_GT(k, 0.0f);
    EXPECT_LE(k, 1.0f);
}

TEST_F(PathObjectTest, ContainsPointsWithinThreeUnitsOfTheCurve)
{
    auto path = Load({Straight(0, 0), Straight(1, 0)}, false);
    // 2.9 units either side of the segment counts as inside and 3.1 does not. (105, 0) lies 5 past
    // the end.
    EXPECT_TRUE(path->IsContains(Vector<float>(50, 2.9f)));
    EXPECT_TRUE(path->IsContains(Vector<float>(50, -2.9f)));
    EXPECT_FALSE(path->IsContains(Vector<float>(50, 3.1f)));
    EXPECT_FALSE(path->IsContains(Vector<float>(105, 0)));
}

TEST_F(PathObjectTest, WithoutSegmentsThereIsNoPointAndNoParameter)
{
    auto none = Load({}, true);
    auto one = Load({Straight(0.5f, 0.5f)}, true);
    // Zero or one point makes no segment even with the closed flag set. Lookups then return (-1,
    // -1), parameter 0, and no containment.
    for (CPathObject* path : {none.get(), one.get()}) {
        EXPECT_TRUE(path->GetSegments().empty());
        for (float k : {0.0f, 0.5f, 1.0f})
            EXPECT_EQ(path->GetPointAt(k), Vector<float>(-1, -1));
        Vector<float> offset(7, 7);
        EXPECT_EQ(path->GetNearestParameter(Vector<float>(50, 50), offset), 0.0f);
        EXPECT_FALSE(path->IsContains(Vector<float>(50, 50)));
    }
}

TEST_F(PathObjectTest, PointsOnOneSpotGiveFiniteAnswers)
{
    // Two identical anchors give two zero-length segments. The checks show that dividing by the
    // zero length does not happen.
    auto path = Load({Straight(0.5f, 0.5f), Straight(0.5f, 0.5f)}, true);
    ASSERT_EQ(path->GetSegments().size(), 2u);
    EXPECT_EQ(path->GetLength(), 0.0f);
    ExpectNear(path->GetPointAt(0.5f), 50, 50, 0.001f, "zero length");
    Vector<float> offset;
    const float k = path->GetNearestParameter(Vector<float>(0, 0), offset);
    EXPECT_TRUE(std::isfinite(k));
    // From the origin, the offset to the single spot (50, 50) is (50, 50).
    ExpectNear(offset, 50, 50, 0.001f, "offset");
}

TEST_F(PathObjectTest, CloneKeepsItsOwnPointsAndLoadReplacesTheCurve)
{
    auto path = Load({Straight(0, 0), Straight(1, 0)}, false);
    std::unique_ptr<CClipObject> clone(path->Clone());
    auto* copy = dynamic_cast<CPathObject*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetType(), "path");
    // The source gains a point, but the copy keeps its one segment, ending at (100, 0).
    path->AddPoint(Straight(1, 1));
    EXPECT_EQ(copy->GetSegments().size(), 1u);
    ExpectNear(copy->GetPointAt(1.0f), 100, 0, 0.01f, "copy");

    // Loading the same description again does not double the curve.
    path->Load(m_Descriptions.back()->Get(), nullptr);
    EXPECT_EQ(path->GetPoints().size(), 2u);
    EXPECT_NEAR(path->GetLength(), 100.0f, 0.01f);
}
