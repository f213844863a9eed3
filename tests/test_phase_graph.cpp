// The phase graph: where its mapping puts a curve, the clip at the plot's edges, the corners
// chosen by the sign of P3.y, the background restore, and the data set's attributes and data.
#include "DataSet.h"
#include "KYGraph.h"
#include "PanelTestSupport.h"
#include "PenTrace.h"
#include "SampleCurve.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace sample_curve;
using namespace Gdiplus;
using namespace Gdiplus::DllExports;

constexpr COLORREF PEN = FromArgb(PEN_COLOUR);
constexpr COLORREF GROUND = RGB(0, 0, 0);
constexpr float THIN_PEN = 0.01f;  // about one pixel wide, however the world transform scales it
const RECT CLIENT = {0, 0, 513, 200};

// Curve points whose coordinates are whole numbers (whole decades, whole degrees), so the
// pixels the tests expect follow plainly from the mapping.
struct Curve {
    double xs[8];
    double ys[8];
};

// A graph with the panel's geometry over a plain surface, its set made as the panel makes it.
class PhaseGraph : public ::testing::Test {
protected:
    PhaseGraph() : surface(CLIENT.right, CLIENT.bottom) { surface.Fill(GROUND); }

    ~PhaseGraph() override
    {
        if (graph) {
            delete graph->sets[0];
            graph->sets[0] = nullptr;
        }
    }

    KYGraph& MakeGraph(float penWidth = PEN_WIDTH)
    {
        graph = std::make_unique<KYGraph>(GRAPH_OUTER, PLOT, surface.dc(), X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES,
                                          Y_MAX_DEGREES);
        graph->AddSet(0, FILL_COLOUR, PEN_COLOUR, penWidth);
        return *graph;
    }

    Picture DrawCurve(const double* xs, const double* ys, float penWidth = PEN_WIDTH)
    {
        KYGraph& made = MakeGraph(penWidth);
        made.sets[0]->SetData(xs, ys);
        made.Draw(0);
        return surface.Capture();
    }

    GdiplusSession gdiplus;
    Surface surface;
    std::unique_ptr<KYGraph> graph;
};

TEST_F(PhaseGraph, DegreesLandOnTheRowsOfTheMapping)
{
    // One third of a pixel per degree about row 104, so that 180 and -180 fall on the plot's top
    // and bottom rows (where the clip leaves little of a line: see the clip test).
    const struct {
        double degrees;
        double row;
    } cases[] = {{170, 47.3}, {150, 54}, {90, 74}, {30, 94}, {0, 104}, {-60, 124}, {-150, 154}, {-170, 160.7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        surface.Fill(GROUND);
        const Curve flat = {{0, 1, 2, 3, 4, 5, 6, 7}, {c.degrees, c.degrees, c.degrees, c.degrees, c.degrees,
                                                         c.degrees, c.degrees, c.degrees}};
        const Picture picture = DrawCurve(flat.xs, flat.ys, THIN_PEN);
        for (int column : {100, 350}) {  // inside the runs P0-P2 and P3-P4
            const std::optional<double> row = PenRowInColumn(picture, PEN, column, 0, CLIENT.bottom);
            ASSERT_TRUE(row.has_value()) << "column " << column;
            EXPECT_NEAR(c.row, *row, 1.0) << "column " << column;
        }
    }
}

TEST_F(PhaseGraph, FrequenciesLandOnTheColumnsOfTheMapping)
{
    // About 136 columns per decade from column 32 at 10 Hz: 100 Hz near 168, 1 kHz near 303.
    const struct {
        double logHz;
        double column;
    } cases[] = {{2, 167.7}, {3, 303.4}, {4, 439.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logHz);
        surface.Fill(GROUND);
        const Curve upright = {{c.logHz, c.logHz, c.logHz, c.logHz, c.logHz, c.logHz, c.logHz, c.logHz},
                               {-150, -120, -90, 60, 90, 120, 140, 150}};
        const Picture picture = DrawCurve(upright.xs, upright.ys, THIN_PEN);
        for (int row : {144, 60}) {  // inside the runs P0-P2 and P5-P7
            const std::optional<double> column = PenColumnInRow(picture, PEN, row, 0, CLIENT.right);
            ASSERT_TRUE(column.has_value()) << "row " << row;
            EXPECT_NEAR(c.column, *column, 1.0) << "row " << row;
        }
    }
}

TEST_F(PhaseGraph, CurveIsClippedAtThePlotEdges)
{
    // The default curve runs from 0.8 to 4.34, beyond both ends of the x range: columns 32 to
    // 479 show it, 480 (where the range ends) does not.
    const Picture wide = DrawCurve(XS, YS);
    EXPECT_EQ(0, CountNearPen(wide, PEN, {0, 0, 32, CLIENT.bottom}));
    EXPECT_EQ(0, CountNearPen(wide, PEN, {480, 0, CLIENT.right, CLIENT.bottom}));
    EXPECT_GT(CountNearPen(wide, PEN, {32, 95, 33, 114}), 0);
    EXPECT_GT(CountNearPen(wide, PEN, {479, 95, 480, 114}), 0);

    // An upright curve from -300 to 300 degrees (P3.y 0: P2-P5 is one straight run) stops half
    // a degree, a sixth of a row, beyond 180 and -180: at the plot's top and bottom rows.
    surface.Fill(GROUND);
    const Curve tall = {{3, 3, 3, 3, 3, 3, 3, 3}, {-300, -250, -200, 0, 100, 200, 250, 300}};
    const Picture picture = DrawCurve(tall.xs, tall.ys, THIN_PEN);
    EXPECT_EQ(0, CountNearPen(picture, PEN, {0, 0, CLIENT.right, 43}));
    EXPECT_EQ(0, CountNearPen(picture, PEN, {0, 165, CLIENT.right, CLIENT.bottom}));
    EXPECT_GT(CountNearPen(picture, PEN, {290, 44, 320, 45}), 0);
    EXPECT_GT(CountNearPen(picture, PEN, {290, 163, 320, 164}), 0);
}

TEST_F(PhaseGraph, CornersFollowTheSignOfP3)
{
    // Corner 1 joins P2 = (2, 0) to P3 = (3, a) and corner 2 joins P4 = (3, a) to P5 = (4, 0),
    // quarter ellipses with half-axes of one decade (135.7 columns) and |a| degrees. Half-way
    // between their ends, 83.6 columns from the ellipses' centre column 303.4, they stand at
    // 0.788 of their height; the straight chords would stand at about 0.38.
    const struct {
        const char* name;
        double angle;
        double row;  // in columns 220 and 387
    } cases[] = {
        {"positive: both arcs bow above the chords", 150, 104 - 50 * 0.7877},
        {"negative: both arcs bow below the chords", -150, 104 + 50 * 0.7877},
        {"zero: one straight run P2-P5", 0, 104},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        surface.Fill(GROUND);
        const Curve bump = {{0, 1, 2, 3, 3, 4, 5, 6}, {0, 0, 0, c.angle, c.angle, 0, 0, 0}};
        const Picture picture = DrawCurve(bump.xs, bump.ys, THIN_PEN);
        for (int column : {220, 387}) {
            // One crossing only, no chord and no mirrored arc, within two rows of the ellipse:
            // the wrong shapes lie 20 rows and more away.
            const std::optional<double> row = PenRowInColumn(picture, PEN, column, 0, CLIENT.bottom);
            ASSERT_TRUE(row.has_value()) << "column " << column;
            EXPECT_NEAR(c.row, *row, 2.0) << "column " << column;
        }
        // The flat runs before P2 and after P5.
        EXPECT_NEAR(104, PenRowInColumn(picture, PEN, 100, 0, CLIENT.bottom).value_or(-1), 1.0);
        EXPECT_NEAR(104, PenRowInColumn(picture, PEN, 460, 0, CLIENT.bottom).value_or(-1), 1.0);
    }
}

TEST_F(PhaseGraph, SquareCornersWhenTheCornerRectanglesAreEmpty)
{
    // P2 = P3 and P4 = P5: no arc; P1-P2 meets P3-P4 at a right angle, and so does P4-P5 with P5-P6.
    const Curve square = {{0, 2, 2, 2, 4, 4, 4, 6}, {0, 0, 150, 150, 150, 150, 0, 0}};
    const Picture picture = DrawCurve(square.xs, square.ys, THIN_PEN);
    for (int column : {172, 250, 435}) {
        SCOPED_TRACE(column);
        EXPECT_NEAR(54, PenRowInColumn(picture, PEN, column, 0, 100).value_or(-1), 1.0);
    }
    for (int row : {58, 80, 100}) {
        SCOPED_TRACE(row);
        EXPECT_NEAR(167.7, PenColumnInRow(picture, PEN, row, 100, 250).value_or(-1), 1.0);
        EXPECT_NEAR(439.1, PenColumnInRow(picture, PEN, row, 350, 470).value_or(-1), 1.0);
    }
}

TEST_F(PhaseGraph, TheFillColourIsNeverPainted)
{
    // Under the bump of the default curve, between it and the zero line, the ground stays bare.
    const Picture picture = DrawCurve(XS, YS);
    EXPECT_EQ(17 * 10, CountColour(picture, GROUND, {295, 84, 312, 94}));
}

TEST_F(PhaseGraph, DrawRestoresTheBackgroundUnderTheOuterRectangleOnly)
{
    surface.Stripes(RGB(10, 40, 90), RGB(200, 190, 30), 7);
    const Picture background = surface.Capture();
    graph = std::make_unique<KYGraph>(GRAPH_OUTER, PLOT, surface.dc(), X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES,
                                      Y_MAX_DEGREES);

    // Before AddSet: the bare background.
    surface.Fill({100, 100, 140, 120}, RGB(255, 255, 255));
    graph->Draw(0);
    EXPECT_TRUE(background == surface.Capture());

    graph->AddSet(0, FILL_COLOUR, PEN_COLOUR, PEN_WIDTH);
    graph->sets[0]->SetData(XS, YS);
    graph->Draw(0);
    const Picture once = surface.Capture();
    EXPECT_GT(CountDifferent(once, background, CLIENT), 1000);

    // Whatever was drawn since, inside the outer rectangle, is gone; outside it stays.
    surface.Fill({160, 170, 353, 180}, RGB(255, 255, 255));  // the message line lies inside
    surface.Fill({505, 0, 513, 200}, RGB(255, 255, 255));    // right of the outer rectangle
    surface.Fill({0, 190, 513, 200}, RGB(255, 255, 255));    // below it
    graph->Draw(0);
    const Picture twice = surface.Capture();
    const RECT inside = {0, 0, 502, 186};
    EXPECT_EQ(0, CountDifferent(twice, once, inside));
    EXPECT_EQ(8 * 200, CountColour(twice, RGB(255, 255, 255), {505, 0, 513, 200}));
    EXPECT_EQ(513 * 10, CountColour(twice, RGB(255, 255, 255), {0, 190, 513, 200}));

    // A hidden set: the background alone.
    graph->sets[0]->visible = 0;
    graph->Draw(0);
    EXPECT_EQ(0, CountDifferent(surface.Capture(), background, inside));
}

TEST_F(PhaseGraph, AddSetMakesSetZeroWithTheGivenAttributes)
{
    graph = std::make_unique<KYGraph>(GRAPH_OUTER, PLOT, surface.dc(), X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES,
                                      Y_MAX_DEGREES);
    EXPECT_EQ(0, graph->AddSet(1, FILL_COLOUR, PEN_COLOUR, PEN_WIDTH));
    EXPECT_EQ(nullptr, graph->sets[0]);

    EXPECT_EQ(0, graph->AddSet(0, FILL_COLOUR, PEN_COLOUR, PEN_WIDTH));
    DataSet* set = graph->sets[0];
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(graph.get(), set->owner);
    EXPECT_EQ(SET_STYLE_LINE, set->style);
    EXPECT_EQ(PEN_COLOUR, set->penColour);
    EXPECT_EQ(FILL_COLOUR, set->fillColour);
    EXPECT_EQ(PEN_WIDTH, set->penWidth);
    ARGB colour = 0;
    GdipGetPenColor(set->pen, &colour);
    EXPECT_EQ(PEN_COLOUR, colour);
    REAL width = 0;
    GdipGetPenWidth(set->pen, &width);
    EXPECT_EQ(PEN_WIDTH, width);
    Unit unit = UnitPixel;
    GdipGetPenUnit(set->pen, &unit);
    EXPECT_EQ(UnitWorld, unit);
    GdipGetSolidFillColor(set->brush, &colour);
    EXPECT_EQ(FILL_COLOUR, colour);

    // Any other index changes nothing.
    for (int index : {1, -1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(0, graph->AddSet(index, 0xFF00FF00, 0xFF0000FF, 3.0f));
        EXPECT_EQ(set, graph->sets[0]);
        EXPECT_EQ(PEN_COLOUR, set->penColour);
        EXPECT_EQ(FILL_COLOUR, set->fillColour);
        EXPECT_EQ(PEN_WIDTH, set->penWidth);
        GdipGetPenColor(set->pen, &colour);
        EXPECT_EQ(PEN_COLOUR, colour);
    }
}

TEST(DataSetTest, NewSetHoldsElevenZeroPointsAndItsName)
{
    GdiplusSession gdiplus;
    DataSet set;
    EXPECT_EQ(8, set.count);
    EXPECT_EQ(11, set.capacity);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(0.0f, set.vertices[i].X);
        EXPECT_EQ(0.0f, set.vertices[i].Y);
    }
    EXPECT_STREQ("Phase", set.name);
    EXPECT_EQ(0u, set.penColour);
    EXPECT_EQ(0x00969696u, set.fillColour);
    EXPECT_EQ(1, set.visible);
    ASSERT_NE(nullptr, set.pen);
    ASSERT_NE(nullptr, set.brush);
}

TEST(DataSetTest, SetDataCopiesTheArraysGivenAndKeepsTheOthers)
{
    GdiplusSession gdiplus;
    const double xs[8] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5};
    const double ys[8] = {-10, -20, -30, -40, 40, 30, 20, 10};
    const double otherXs[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    const double otherYs[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* name;
        const double* xs;
        const double* ys;
        const double* expectedXs;
        const double* expectedYs;
    } cases[] = {
        {"both", otherXs, otherYs, otherXs, otherYs},
        {"null xs keeps the x values", nullptr, otherYs, xs, otherYs},
        {"null ys keeps the y values", otherXs, nullptr, otherXs, ys},
        {"both null keep everything", nullptr, nullptr, xs, ys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet set;
        set.SetData(xs, ys);
        set.vertices[8] = {100.0f, 200.0f};  // beyond the curve: not written
        set.count = 3;
        set.capacity = 4;
        EXPECT_EQ(0, set.SetData(c.xs, c.ys));
        EXPECT_EQ(8, set.count);
        EXPECT_EQ(11, set.capacity);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(static_cast<float>(c.expectedXs[i]), set.vertices[i].X) << i;
            EXPECT_EQ(static_cast<float>(c.expectedYs[i]), set.vertices[i].Y) << i;
        }
        EXPECT_EQ(100.0f, set.vertices[8].X);
        EXPECT_EQ(200.0f, set.vertices[8].Y);
    }
}

}  // namespace
