// The draggable markers: the value-to-pixel mappings, the press, drag and release rules, the
// auto-shown points, and the snapshot that puts back what lay under a released marker.
#include "BaseWnd.h"
#include "PanelTestSupport.h"
#include "PointSet.h"
#include "SampleCurve.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace sample_curve;

// Both colours have a full alpha byte, so a fill replaces the background outright and the tests
// can count pixels of the exact colour.
constexpr unsigned int PRESSED = 0xFFFF6600;
constexpr unsigned int NORMAL = 0xFF252AFE;

// Wraps the call in a constructor so that, as the fixture's first member, it runs before the GDI+
// session and the window are built.
struct ProgramResources {
    ProgramResources() { UseProgramResources(); }
};

// A panel-sized window whose memory DC the markers draw into, and a PointSet with the panel's
// plot and ranges; its one point sits at (1 kHz, 90 degrees): pixel (304, 74).
class Markers : public ::testing::Test {
protected:
    // The points are made in the body rather than the initialiser list because they need the
    // window's handle and memory DC, which exist only once window is constructed.
    Markers() : window(nullptr, {0, 0, 513, 200}) { points = MakePoints(); }

    // A press captures the mouse even when it hits nothing, so a test that ends without a release
    // would leave the capture set. This body runs before the window member is destroyed.
    ~Markers() override { ReleaseCapture(); }

    std::unique_ptr<PointSet> MakePoints()
    {
        auto made = std::make_unique<PointSet>(window.hwnd, window.memoryDC, PLOT, X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES,
                                               Y_MAX_DEGREES);
        // Works out the pixel position only; the marker and hit rectangles stay empty until
        // Rebuild, so a test that presses or draws has to call that first.
        made->SetPointValue(1000.0, 90.0);
        return made;
    }

    // The panel's configuration: an always-shown rectangle.
    void ShowAlways()
    {
        // Turning autoShow off keeps mouse moves from changing visible. Nothing is drawn here; the
        // marker appears at the next Rebuild.
        points->shape = MARKER_RECTANGLE;
        points->items[0].autoShow = 0;
        points->items[0].visible = 1;
    }

    Picture Image() const { return Capture(window.memoryDC, {0, 0, 513, 200}); }
    RECT Marker() const { return points->items[0].marker; }

    // Declaration order matters: members are built top to bottom and destroyed in reverse, so
    // points goes first, while the window's memory DC it draws into and the GDI+ session still
    // exist.
    ProgramResources resources;
    GdiplusSession gdiplus;
    BaseWnd window;
    std::unique_ptr<PointSet> points;
};

// The logarithmic scale spans 449 columns from 32 to 481 and rounds to the nearest: 5.87 Hz lands
// at 0.53 and gives 1, 5.86 Hz at 0.43 and gives 0. Columns that would be negative, as for 1 Hz at
// about -104, and the undefined logarithm of 0 Hz both end at 0.
TEST_F(Markers, ValuesMapOntoOneColumnAndOneRowMoreThanThePlot)
{
    const struct {
        double hertz;
        int column;
    } columns[] = {{10, 32}, {100, 168}, {1000, 304}, {10000, 440}, {20000, 481}, {5.87, 1}, {5.86, 0}, {1, 0}, {0, 0}};
    for (const auto& c : columns) {
        EXPECT_EQ(c.column, points->XToPixel(c.hertz)) << c.hertz << " Hz";
    }
    // Rows span 121 steps from 44 to 165, and halves round up: 0 degrees lies at 44 + 60.5 = 104.5
    // and gives 105. Values beyond 180 degrees either way run on outside the plot instead of
    // stopping at its edge.
    const struct {
        double degrees;
        int row;
    } rows[] = {{180, 44}, {90, 74}, {0, 105}, {-90, 135}, {-180, 165}, {270, 14}, {-270, 195}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.row, points->YToPixel(r.degrees)) << r.degrees << " degrees";
    }
}

TEST_F(Markers, PixelsMapBackWithoutSnappingOrLimits)
{
    const struct {
        int column;
        double hertz;
        double tolerance;
    } columns[] = {{32, 10, 1e-9}, {481, 20000, 1e-6}, {304, 999.386, 0.001}, {0, 5.818, 0.001}, {600, 149938.5, 0.1}};
    for (const auto& c : columns) {
        EXPECT_NEAR(c.hertz, points->PixelToX(c.column), c.tolerance) << "column " << c.column;
    }
    const struct {
        int row;
        double degrees;
    } rows[] = {{44, 180}, {165, -180}, {105, 180 - 360.0 * 61 / 121}, {74, 180 - 360.0 * 30 / 121}, {0, 180 + 360.0 * 44 / 121}};
    for (const auto& r : rows) {
        EXPECT_NEAR(r.degrees, points->PixelToY(r.row), 1e-9) << "row " << r.row;
    }
}

TEST_F(Markers, NewPointIsHiddenAndShowsOnlyAfterRebuild)
{
    const PlotPoint& point = points->items[0];
    EXPECT_EQ(1, points->count);
    EXPECT_EQ(-1, points->selected);
    EXPECT_EQ(0, point.visible);
    EXPECT_EQ(1, point.autoShow);
    EXPECT_EQ(nullptr, points->snapshot);
    EXPECT_EQ(304, point.px);
    EXPECT_EQ(74, point.py);
    EXPECT_TRUE(IsRectEmpty(&point.marker));  // placed, but not moved yet

    ShowAlways();
    const Picture before = Image();
    points->Rebuild();
    // Three pixels either side of (304, 74), with right and bottom exclusive as in any RECT: 6 x 6
    // = 36 pixels, the count used throughout these tests.
    const RECT expected = {301, 71, 307, 77};
    EXPECT_TRUE(EqualRect(&expected, &point.marker));
    EXPECT_TRUE(EqualRect(&expected, &point.hit));
    const Picture after = Image();
    // The two counts work together: the first shows the marker is completely filled, the second
    // that no pixel outside it changed.
    EXPECT_EQ(36, CountColour(after, FromArgb(NORMAL), expected));
    EXPECT_EQ(36, CountDifferent(after, before, {0, 0, 513, 200}));

    // The snapshot covers the target from (0, 0) to the plot's right and bottom edges.
    BITMAP held = {};
    // The snapshot is itself a DC, so its size has to be read from the bitmap selected into it.
    GetObjectA(GetCurrentObject(points->snapshot, OBJ_BITMAP), sizeof(held), &held);
    EXPECT_EQ(PLOT.right, held.bmWidth);
    EXPECT_EQ(PLOT.bottom, held.bmHeight);
}

// Half sizes place the left and top edges, full sizes the right and bottom, and neither is derived
// from the other: left is 304 - 2 = 302 and right 302 + 9 = 311. The margin then widens the hit
// box by 5 on each side, to 297 and 316.
TEST_F(Markers, MarkerSizesAndHitMarginAreUsedAsGiven)
{
    ShowAlways();
    points->markerWidth = 9;
    points->markerHalfWidth = 2;
    points->markerHeight = 4;
    points->markerHalfHeight = 3;
    points->hitMargin = 5;
    points->Rebuild();
    const RECT marker = {302, 71, 311, 75};
    const RECT hit = {297, 66, 316, 80};
    EXPECT_TRUE(EqualRect(&marker, &points->items[0].marker));
    EXPECT_TRUE(EqualRect(&hit, &points->items[0].hit));
    EXPECT_EQ(36, CountColour(Image(), FromArgb(NORMAL), marker));
}

// Offsets are from the centre. The box covers -3 to 2 because its right and bottom edges are
// exclusive; a margin of 2 stretches that to -5 to 4. Only a visible value of exactly 1 can be
// grabbed.
TEST_F(Markers, PressGrabsAVisiblePointInsideItsHitBoxAndAlwaysTakesTheCapture)
{
    const struct {
        const char* name;
        int visible;
        int hitMargin;
        int dx;
        int dy;
        bool grabbed;
    } cases[] = {
        {"centre", 1, 0, 0, 0, true},
        {"top left of the 6 x 6 box", 1, 0, -3, -3, true},
        {"bottom right of the box", 1, 0, 2, 2, true},
        {"right of the box", 1, 0, 3, 0, false},
        {"below the box", 1, 0, 0, 3, false},
        {"left of the box", 1, 0, -4, 0, false},
        {"above the box", 1, 0, 0, -4, false},
        {"in the margin, top left", 1, 2, -5, -5, true},
        {"in the margin, bottom right", 1, 2, 4, 4, true},
        {"beyond the margin", 1, 2, 5, 0, false},
        {"hidden point", 0, 0, 0, 0, false},
        {"visible other than 1", 2, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set for each case, so no selection, margin or hit box carries over from the one
        // before.
        points = MakePoints();
        ShowAlways();
        points->hitMargin = c.hitMargin;
        points->Rebuild();
        // Changed only after Rebuild, so the hit box is in place and a refused press can be due to
        // visibility alone.
        points->items[0].visible = c.visible;
        ReleaseCapture();
        // Taken after Rebuild, so it already contains the normal marker; a press that misses must
        // leave even that untouched.
        const Picture before = Image();

        points->OnButtonDown(304 + c.dx, 74 + c.dy);
        EXPECT_EQ(window.hwnd, GetCapture());
        const PlotPoint& point = points->items[0];
        if (c.grabbed) {
            EXPECT_EQ(0, points->selected);
            EXPECT_EQ(1, points->dragging);
            EXPECT_EQ(1, point.pressed);
            EXPECT_EQ(c.dx, points->grabOffsetX);
            EXPECT_EQ(c.dy, points->grabOffsetY);
            EXPECT_EQ(36, CountColour(Image(), FromArgb(PRESSED), Marker()));
        } else {
            EXPECT_EQ(-1, points->selected);
            EXPECT_EQ(0, points->dragging);
            EXPECT_EQ(0, point.pressed);
            EXPECT_TRUE(before == Image());
        }

        // The release point is far from the marker: letting go ends the drag and frees the capture
        // wherever the cursor is, and also after a press that grabbed nothing.
        points->OnButtonUp(0, 0);
        EXPECT_EQ(nullptr, GetCapture());
        EXPECT_EQ(-1, points->selected);
        EXPECT_EQ(0, points->dragging);
        EXPECT_EQ(0, point.pressed);
    }
}

// The button state is compared as a whole, so any extra key or button blocks the step. The grab
// offset stays fixed during the drag, which keeps the marker from jumping its centre to the
// cursor.
TEST_F(Markers, DragStepsTakeExactlyTheLeftButtonAndANewPosition)
{
    ShowAlways();
    points->Rebuild();
    points->OnButtonDown(305, 72);  // grabbed one column right of and two rows above the centre
    const PlotPoint& point = points->items[0];
    // A copy, because point is a reference and would show any later change on both sides of the
    // comparison.
    const RECT grabbedMarker = point.marker;

    const struct {
        const char* name;
        WPARAM keys;
        int x;
        int y;
        bool step;
    } moves[] = {
        {"left button", MK_LBUTTON, 350, 90, true},
        {"the same position again", MK_LBUTTON, 350, 90, false},
        {"with Shift", MK_LBUTTON | MK_SHIFT, 360, 100, false},
        {"with Ctrl", MK_LBUTTON | MK_CONTROL, 360, 100, false},
        {"with the right button too", MK_LBUTTON | MK_RBUTTON, 360, 100, false},
        {"no button", 0, 360, 100, false},
        {"left button, sideways", MK_LBUTTON, 200, 90, true},
        {"left of and above the window", MK_LBUTTON, -40, -7, true},
        {"far right and below", MK_LBUTTON, 900, 400, true},
    };
    // The expected values carry over from move to move, so a rejected move is checked against the
    // last accepted step and not against the starting point.
    double x = point.xValue;
    double y = point.yValue;
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        points->OnMouseMove(m.keys, m.x, m.y);
        if (m.step) {
            // The press at (305, 72) left an offset of (1, -2), which is subtracted from the
            // cursor: a move to (350, 90) gives the values of pixel (349, 92). Positions outside
            // the window are not limited, so x = -40 reads column -41.
            x = points->PixelToX(m.x - 1);
            y = points->PixelToY(m.y + 2);
            EXPECT_EQ(m.x, points->lastX);
            EXPECT_EQ(m.y, points->lastY);
        }
        EXPECT_EQ(x, point.xValue);
        EXPECT_EQ(y, point.yValue);
        // Nothing moves until the owner places the point and rebuilds.
        EXPECT_EQ(304, point.px);
        EXPECT_EQ(74, point.py);
        EXPECT_TRUE(EqualRect(&grabbedMarker, &point.marker));
    }
}

TEST_F(Markers, NoDragStepWithoutAGrab)
{
    ShowAlways();
    points->Rebuild();
    points->OnButtonDown(10, 10);  // nothing there
    points->OnMouseMove(MK_LBUTTON, 320, 80);
    EXPECT_EQ(1000.0, points->items[0].xValue);
    EXPECT_EQ(90.0, points->items[0].yValue);
}

// A move to the position of the last accepted step is ignored, even if a release and a new press
// came between.
TEST_F(Markers, PositionOfTheLastDragStepCountsAcrossDrags)
{
    ShowAlways();
    points->Rebuild();
    points->OnButtonDown(304, 74);
    points->OnMouseMove(MK_LBUTTON, 350, 90);
    points->OnButtonUp(350, 90);

    // Puts the point back under the second press and makes a wrongly accepted step visible as a
    // changed value.
    points->SetPointValue(1000.0, 90.0);
    points->Rebuild();
    points->OnButtonDown(304, 74);  // a press does not forget the last position
    points->OnMouseMove(MK_LBUTTON, 350, 90);
    EXPECT_EQ(1000.0, points->items[0].xValue);
    EXPECT_EQ(90.0, points->items[0].yValue);

    // One column of difference is enough for the step to be taken.
    points->OnMouseMove(MK_LBUTTON, 351, 90);
    EXPECT_EQ(points->PixelToX(351), points->items[0].xValue);
    EXPECT_EQ(points->PixelToY(90), points->items[0].yValue);
}

// Showing and hiding only switch visible between 0 and 1; another value is left alone. The hit box
// has exclusive edges here too, so column 306 is still inside and 307 is already out. Held buttons
// make no difference as long as nothing is being dragged.
TEST_F(Markers, AutoShownPointFollowsTheCursor)
{
    points->Rebuild();  // places the hit box of the hidden, auto-shown point
    PlotPoint& point = points->items[0];
    const struct {
        const char* name;
        int autoShow;
        int visibleBefore;
        WPARAM keys;
        int x;
        int y;
        int visibleAfter;
    } cases[] = {
        {"cursor arrives", 1, 0, 0, 304, 74, 1},
        {"cursor stays", 1, 1, 0, 306, 76, 1},
        {"cursor leaves", 1, 1, 0, 307, 74, 0},
        {"cursor elsewhere", 1, 0, 0, 100, 100, 0},
        {"with buttons held, no drag", 1, 0, MK_LBUTTON, 304, 74, 1},
        {"with Shift and the left button", 1, 1, MK_LBUTTON | MK_SHIFT, 10, 10, 0},
        {"not auto-shown, cursor over", 0, 0, 0, 304, 74, 0},
        {"not auto-shown, cursor away", 0, 1, 0, 10, 10, 1},
        {"visible other than 1 stays when the cursor leaves", 1, 2, 0, 10, 10, 2},
        {"visible other than 1 stays under the cursor", 1, 2, 0, 304, 74, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        point.autoShow = c.autoShow;
        point.visible = c.visibleBefore;
        const Picture before = Image();
        points->OnMouseMove(c.keys, c.x, c.y);
        EXPECT_EQ(c.visibleAfter, point.visible);
        EXPECT_TRUE(before == Image());  // shown or hidden at the next rebuild
    }
}

TEST_F(Markers, ReleasePutsTheSnapshotBackUnderTheMarker)
{
    // Taken before the first Rebuild, so it holds no marker and can serve as the reference for
    // everything below.
    ShowAlways();
    const Picture background = Image();
    points->Rebuild();
    points->OnButtonDown(304, 74);
    points->OnMouseMove(MK_LBUTTON, 340, 100);

    // The owner's refresh: the background back, the point placed, the markers rebuilt. The
    // snapshot then holds no marker, and the selected one is drawn over it, pressed.
    window.Refresh(FALSE);
    // The drag changed only the values; passing them back in recomputes the pixel. The grab was at
    // the exact centre, so the new centre is the cursor position (340, 100).
    points->SetPointValue(points->items[0].xValue, points->items[0].yValue);
    points->Rebuild();
    const RECT moved = {337, 97, 343, 103};
    // Fatal on failure, because the later counts and the second press rely on the marker being
    // here.
    ASSERT_TRUE(EqualRect(&moved, &points->items[0].marker));
    EXPECT_EQ(36, CountColour(Image(), FromArgb(PRESSED), moved));
    // Only 36 pixels differ in total, so the marker's old place at (304, 74) has been cleared as
    // well.
    EXPECT_EQ(36, CountDifferent(Image(), background, {0, 0, 513, 200}));

    // Released with the fill switched off, only the snapshot's picture is left.
    points->hideMarkers = 1;
    points->OnButtonUp(0, 0);
    EXPECT_TRUE(background == Image());

    // Drawn again from the snapshot: the normal fill alone, no trace of the pressed one.
    points->hideMarkers = 0;
    // This press finds the marker by the hit box from the last Rebuild and paints it in the
    // pressed colour, which the release then has to remove.
    points->OnButtonDown(340, 100);
    points->OnButtonUp(0, 0);
    const Picture released = Image();
    EXPECT_EQ(36, CountColour(released, FromArgb(NORMAL), moved));
    EXPECT_EQ(36, CountDifferent(released, background, {0, 0, 513, 200}));
}

// A hidden point is deselected without any repainting, so its pressed fill stays in the picture
// until the owner refreshes.
TEST_F(Markers, ReleaseOfAHiddenPointDrawsNothing)
{
    ShowAlways();
    points->Rebuild();
    points->OnButtonDown(304, 74);
    points->items[0].visible = 0;
    const Picture pressed = Image();
    points->OnButtonUp(0, 0);
    EXPECT_TRUE(pressed == Image());
    EXPECT_EQ(-1, points->selected);
    EXPECT_EQ(0, points->items[0].pressed);
}

TEST_F(Markers, RebuildDrawsTheSelectedPointWhateverItsVisibility)
{
    ShowAlways();
    points->Rebuild();
    points->OnButtonDown(304, 74);
    points->items[0].visible = 0;
    // Wipes the pressed marker painted by the press, so that whatever appears next can only come
    // from Rebuild.
    window.Refresh(FALSE);
    const Picture background = Image();
    points->Rebuild();
    EXPECT_EQ(36, CountColour(Image(), FromArgb(PRESSED), Marker()));

    // Not selected and not visible: not drawn.
    points->OnButtonUp(0, 0);
    window.Refresh(FALSE);
    points->Rebuild();
    EXPECT_TRUE(background == Image());
}

// The press still grabs the point; with highlightPressed at 0 only the colour change is dropped.
TEST_F(Markers, PressedColourOnlyWhileHighlighted)
{
    ShowAlways();
    points->highlightPressed = 0;
    points->Rebuild();
    points->OnButtonDown(304, 74);
    EXPECT_EQ(36, CountColour(Image(), FromArgb(NORMAL), Marker()));
}

}  // namespace
