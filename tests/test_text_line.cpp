// The text line and the drawable base: the text drawn inside its rectangle over the snapshot
// taken at construction, the length limit, repeatable drawing, and the hit test's edges.
#include "KYGraph.h"
#include "KYText.h"
#include "PanelTestSupport.h"
#include "PenTrace.h"
#include "SampleCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace sample_curve;

constexpr COLORREF TEXT = FromArgb(TEXT_COLOUR);
const RECT CLIENT = {0, 0, 513, 200};
// Contains no percent sign, so it can be passed to SetText directly as the format.
const char WARNING[] = "WARNING: Unstable Coefficients!";

// A text line over a striped surface, the stripes showing where pixels come from.
class TextLine : public ::testing::Test {
protected:
    // The client rectangle starts at 0, 0, so its right and bottom are also the surface's width
    // and height.
    TextLine() : surface(CLIENT.right, CLIENT.bottom) { surface.Stripes(RGB(20, 24, 30), RGB(60, 30, 20), 5); }

    // Declared before the surface so that it is constructed first and destroyed last: members are
    // destroyed in reverse order, and GDI+ must still be running while drawing objects exist.
    GdiplusSession gdiplus;
    Surface surface;
};

// The smallest rectangle around the pixels of area that differ from the background, with right and
// bottom exclusive as in any RECT.
RECT InkBox(const Picture& picture, const Picture& background, RECT area)
{
    // Starts inside out, so the first changed pixel sets all four sides. If nothing changed, the
    // width stays negative and a check for a minimum width fails.
    RECT box = {area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (picture.At(x, y) != background.At(x, y)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // One is added because the right edge is exclusive: a lone changed pixel at (10,
                // 4) gives the box 10, 4, 11, 5.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// Pixels changed outside area.
int ChangedOutside(const Picture& picture, const Picture& background, RECT area)
{
    // Valid only for an area within the client rectangle, as the second count must be part of the
    // first.
    return CountDifferent(picture, background, CLIENT) - CountDifferent(picture, background, area);
}

TEST_F(TextLine, TextIsDrawnCentredAtTheTopOfItsRectangleAndNowhereElse)
{
    // Taken before the line is constructed, since that is the background the line keeps and later
    // restores.
    const Picture background = surface.Capture();
    KYText line(MESSAGE_LINE, surface.dc());
    EXPECT_TRUE(background == surface.Capture());  // the empty line draws nothing
    EXPECT_EQ(0, line.content[0]);

    EXPECT_EQ(0, line.SetText(WARNING));
    EXPECT_STREQ(WARNING, line.content);
    const Picture shown = surface.Capture();
    EXPECT_EQ(0, ChangedOutside(shown, background, MESSAGE_LINE));
    EXPECT_GT(CountNearPen(shown, TEXT, MESSAGE_LINE), 30);

    const RECT ink = InkBox(shown, background, MESSAGE_LINE);
    // Dividing by 2.0 keeps half pixels. The few pixels allowed cover glyph shapes that do not
    // fill their cells evenly.
    EXPECT_NEAR((MESSAGE_LINE.left + MESSAGE_LINE.right) / 2.0, (ink.left + ink.right) / 2.0, 3.0);
    EXPECT_GT(ink.right - ink.left, 100);  // 31 characters of a 10-pixel font
    EXPECT_LE(ink.top, MESSAGE_LINE.top + 3);
}

TEST_F(TextLine, EmptyTextBringsBackTheBackgroundOfConstruction)
{
    const Picture background = surface.Capture();
    KYText line(MESSAGE_LINE, surface.dc());
    line.SetText(WARNING);
    ASSERT_NE(background, surface.Capture());

    // Painted over after construction: the snapshot still holds the first background.
    surface.Fill(MESSAGE_LINE, RGB(255, 255, 255));
    // Even empty text repaints the rectangle from the snapshot, so the white fill disappears as
    // well as the warning.
    EXPECT_EQ(0, line.SetText(""));
    EXPECT_EQ(0, line.content[0]);
    EXPECT_TRUE(background == surface.Capture());
}

TEST_F(TextLine, ShorterTextLeavesNoRemains)
{
    KYText line(MESSAGE_LINE, surface.dc());
    // Drawn over a clean background, this is the reference. The same text after a longer one
    // matches only if the old ink is wiped first.
    line.SetText("ab");
    const Picture alone = surface.Capture();

    line.SetText(WARNING);
    line.SetText("ab");
    EXPECT_TRUE(alone == surface.Capture());
}

TEST_F(TextLine, DrawingAgainGivesTheSamePixels)
{
    KYText line(MESSAGE_LINE, surface.dc());
    line.SetText(WARNING);
    const Picture once = surface.Capture();
    // Smoothed glyph edges blended over themselves would grow stronger, so equal pixels show that
    // the background is restored before each drawing.
    line.Draw(0);
    EXPECT_TRUE(once == surface.Capture());
    line.SetText(WARNING);
    EXPECT_TRUE(once == surface.Capture());
}

TEST_F(TextLine, TextOf2046CharactersIsKeptAndLongerTextIsDropped)
{
    const Picture background = surface.Capture();
    KYText line(MESSAGE_LINE, surface.dc());
    line.SetText("before");
    const Picture before = surface.Capture();

    const struct {
        size_t length;
        bool kept;
    } cases[] = {{2045, true}, {2046, true}, {2047, false}, {2048, false}, {5000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // Resets the content on each pass, so a dropped text must leave exactly this word and this
        // picture.
        line.SetText("before");
        std::string text;
        // Every sixth character is a space, which gives the long text places to wrap: five
        // letters, a space, then on from "g".
        for (size_t i = 0; text.size() < c.length; ++i)
            text += (i % 6 == 5) ? ' ' : static_cast<char>('a' + i % 26);
        surface.Fill(MESSAGE_LINE, RGB(255, 255, 255));  // shows whether the line was drawn again

        EXPECT_EQ(0, line.SetText("%s", text.c_str()));
        const Picture shown = surface.Capture();
        EXPECT_EQ(0, ChangedOutside(shown, background, MESSAGE_LINE));  // wrapped, and cut off
        // No white may remain even when the text is dropped: the line is then drawn again with its
        // former content.
        EXPECT_EQ(0, CountColour(shown, RGB(255, 255, 255), MESSAGE_LINE));
        if (c.kept) {
            EXPECT_EQ(c.length, std::strlen(line.content));
            // One byte more than the length, so the terminating zero is compared too.
            EXPECT_EQ(0, std::memcmp(text.c_str(), line.content, c.length + 1));
            EXPECT_NE(before, shown);
        } else {
            EXPECT_STREQ("before", line.content);
            EXPECT_TRUE(before == shown);
        }
    }
}

TEST_F(TextLine, DrawablesTellTheirKindRectangleAndFlag)
{
    KYText line(MESSAGE_LINE, surface.dc());
    // The graph is given an outer rectangle and a plot rectangle; GetRect must return the plot.
    KYGraph graph(GRAPH_OUTER, PLOT, surface.dc(), X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES, Y_MAX_DEGREES);
    const struct {
        const char* name;
        KYObject* object;
        int kind;
        RECT bounds;
    } cases[] = {{"text line", &line, OBJECT_KIND_TEXT, MESSAGE_LINE}, {"graph", &graph, OBJECT_KIND_GRAPH, PLOT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called through the base pointer, so each object has to answer for its own class, and the
        // stored copy of the kind has to agree.
        EXPECT_EQ(c.kind, c.object->GetKind());
        EXPECT_EQ(c.kind, c.object->kindCopy);
        EXPECT_EQ(1, c.object->GetFlag());
        EXPECT_EQ(0, c.object->leadingWord);
        const RECT bounds = c.object->GetRect();
        EXPECT_TRUE(EqualRect(&c.bounds, &bounds));
        EXPECT_EQ(0, c.object->Reserved5(1, 2));
        EXPECT_EQ(0, c.object->Reserved6(3, 4));
    }
}

TEST_F(TextLine, HitTestHoldsTheLeftAndTopEdgesButNotTheRightAndBottom)
{
    KYText line(MESSAGE_LINE, surface.dc());
    const RECT r = MESSAGE_LINE;
    const struct {
        const char* name;
        int x;
        int y;
        BOOL hit;
    } cases[] = {
        {"top left corner", r.left, r.top, TRUE},
        {"left edge", r.left, r.top + 5, TRUE},
        {"top edge", r.left + 50, r.top, TRUE},
        {"last column and row", r.right - 1, r.bottom - 1, TRUE},
        {"right edge", r.right, r.top + 5, FALSE},
        {"bottom edge", r.left + 50, r.bottom, FALSE},
        {"bottom right corner", r.right, r.bottom, FALSE},
        {"left of the left edge", r.left - 1, r.top + 5, FALSE},
        {"above the top edge", r.left + 50, r.top - 1, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Any nonzero result counts as a hit, so it is reduced to true or false before the
        // comparison. With exclusive right and bottom edges, two rectangles that share an edge
        // never both claim a point on it.
        EXPECT_EQ(c.hit, line.HitTest(c.x, c.y) != 0);
    }
}

}  // namespace
