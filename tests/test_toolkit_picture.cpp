// A picture for people: the panel background with the default target curve and a white marker
// at (1 kHz, 90 degrees), composed by the toolkit in a window's memory DC and written to
// pictures/toolkit-sample.bmp (and, with the warning line, toolkit-sample-warning.bmp) in the
// build directory. scripts/bmp-to-png.py turns them into PNG files.
#include "BaseWnd.h"
#include "BitmapFile.h"
#include "KYGraph.h"
#include "KYText.h"
#include "PanelTestSupport.h"
#include "PenTrace.h"
#include "PointSet.h"
#include "SampleCurve.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace sample_curve;

const char PICTURE_FOLDER[] = "pictures";

constexpr COLORREF PEN = FromArgb(PEN_COLOUR);
constexpr COLORREF WHITE = RGB(255, 255, 255);

std::string PicturePath(const char* name)
{
    CreateDirectoryA(PICTURE_FOLDER, nullptr);
    return std::string(PICTURE_FOLDER) + "/" + name;
}

class ToolkitPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramResources();
        if (!HasPanelBitmap())
            GTEST_SKIP() << "the background bitmap is not linked into the program";
    }
};

TEST_F(ToolkitPicture, BackgroundWithTheDefaultCurveAndMarker)
{
    GdiplusSession gdiplus;
    BaseWnd panel(nullptr, {0, 0, 513, 200});
    ASSERT_NE(nullptr, panel.memoryDC);

    KYGraph* graph = new KYGraph(GRAPH_OUTER, PLOT, panel.memoryDC, X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES, Y_MAX_DEGREES);
    graph->AddSet(0, FILL_COLOUR, PEN_COLOUR, PEN_WIDTH);
    graph->sets[0]->SetData(XS, YS);

    PointSet* marker = new PointSet(panel.hwnd, panel.memoryDC, PLOT, X_MIN_HZ, X_MAX_HZ, Y_MIN_DEGREES, Y_MAX_DEGREES);
    marker->shape = MARKER_RECTANGLE;
    marker->normalColour = 0xFFFFFFFF;
    marker->items[0].autoShow = 0;
    marker->items[0].visible = 1;
    marker->SetPointValue(1000.0, 90.0);

    graph->Draw(0);
    marker->Rebuild();
    EXPECT_TRUE(host::WriteBitmapFile(PicturePath("toolkit-sample.bmp"), panel.memoryDC));

    const Picture picture = Capture(panel.memoryDC, {0, 0, 513, 200});
    // The flat runs on the zero row, the top of the bump on the 90-degree row on either side
    // of the marker.
    const struct {
        int column;
        double row;
    } crossings[] = {{60, 104}, {200, 104}, {250, 104}, {294, 74}, {312, 74}, {360, 104}, {470, 104}};
    for (const auto& crossing : crossings) {
        SCOPED_TRACE(crossing.column);
        const std::optional<double> row = PenRowInColumn(picture, PEN, crossing.column, PLOT.top, PLOT.bottom + 1);
        ASSERT_TRUE(row.has_value());
        EXPECT_NEAR(crossing.row, *row, 1.0);
    }
    // The marker: 6 x 6 white pixels from (px - 3, py - 3), px = 304 and py = 74.
    EXPECT_EQ(36, CountColour(picture, WHITE, {301, 71, 307, 77}));

    KYText* line = new KYText(MESSAGE_LINE, panel.memoryDC);
    line->SetText("WARNING: Unstable Coefficients!");
    EXPECT_TRUE(host::WriteBitmapFile(PicturePath("toolkit-sample-warning.bmp"), panel.memoryDC));

    delete line;
    delete marker;
    delete graph->sets[0];
    graph->sets[0] = nullptr;
    delete graph;
}

}  // namespace
