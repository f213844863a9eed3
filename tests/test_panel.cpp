// The effect's panel, end to end: the marker dragged through window messages, the target curve
// in the panel's image, the warning line, and the panel following parameter changes and
// restored states.
#include "DataSet.h"
#include "DlgMorv.h"
#include "EffectHost.h"
#include "KYGraph.h"
#include "KYText.h"
#include "LocalEffect.h"
#include "ModuleFixture.h"
#include "PanelMessages.h"
#include "PanelTestSupport.h"
#include "PanelWindow.h"
#include "PointSet.h"
#include "TempPath.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using host::Request;

constexpr RECT CLIENT = {0, 0, 513, 200};
// Right and bottom are exclusive as usual for a RECT, so the warning is looked for in 193 by 10
// pixels.
constexpr RECT MESSAGE_LINE = {160, 170, 353, 180};
constexpr COLORREF CURVE = RGB(0xE1, 0x6F, 0x6F);
constexpr COLORREF MARKER = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF WARNING_TEXT = RGB(0x78, 0x78, 0xFF);
constexpr int MIDDLE_ROW = 104;  // 0 degrees

// The marker set's mapping, worked out here from its definition: 10 Hz to 20 kHz over the
// 449 columns from 32, 180 to -180 degrees over the 121 rows from 44.
int MarkerColumn(double hertz)
{
    return 32 + static_cast<int>(std::floor(std::log10(hertz / 10.0) * 449.0 / std::log10(2000.0) + 0.5));
}
// Adding 0.5 before floor rounds to the nearest row: 90 degrees gives 44 + floor(30.25 + 0.5) =
// 74. For 0 degrees it is 44 + floor(60.5 + 0.5) = 105, one row below the curve's MIDDLE_ROW.
int MarkerRow(double degrees)
{
    return 44 + static_cast<int>(std::floor(121.0 / 360.0 * (180.0 - degrees) + 0.5));
}
// Inverse of MarkerColumn without its rounding. 1000 Hz stands on column 304, yet column 304 reads
// back as about 999.4 Hz, so the drag tests expect the value of a column and not the frequency
// they began with.
double ColumnHertz(int column) { return std::pow(10.0, 1.0 + std::log10(2000.0) / 449.0 * (column - 32)); }
double RowDegrees(int row) { return 180.0 - 360.0 / 121.0 * (row - 44); }

// The graph's mapping: log10 Hz over 448 columns from 32, degrees about row 104 at 1/3 px each.
double CurveColumn(double hertz) { return 32.0 + (std::log10(hertz) - 1.0) * 448.0 / std::log10(2000.0); }
// 90 degrees gives row 74 and -120 degrees gives row 144. The row is left unrounded, and callers
// round it themselves.
double CurveRow(double degrees) { return MIDDLE_ROW - degrees / 3.0; }

// Each coordinate is cut to 16 bits. A column of -1696 travels as 63840 and counts as left of the
// panel only where the receiver reads it back as signed.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// Callers take requests.size() as `from` just before an action, so the result holds what that
// action caused and nothing from construction.
std::vector<int> CodesAfter(const std::vector<Request>& requests, size_t from)
{
    std::vector<int> codes;
    for (size_t i = from; i < requests.size(); ++i)
        codes.push_back(requests[i].code);
    return codes;
}

// The argument is kept for parameter changes and replaced by 0 for other codes, so expected lists
// need not state arguments that do not matter here.
std::vector<std::pair<int, int>> Notices(const std::vector<Request>& requests, size_t from)
{
    std::vector<std::pair<int, int>> notices;
    for (size_t i = from; i < requests.size(); ++i)
        notices.push_back({requests[i].code, requests[i].code == host::kParameterChanged ? requests[i].a : 0});
    return notices;
}

// What one redesign sends the host: a change of the current value, bracketed by begin and end. The
// order is part of the comparison.
const std::vector<std::pair<int, int>> REDESIGN = {
    {host::kBeginUpdate, 0}, {host::kParameterChanged, host::kParamCurrentValue}, {host::kEndUpdate, 0}};

// A range and not an exact colour, so blended edge pixels count too. The curve's 225 red against
// 111 green passes. The white marker fails since 255 is not above 255 + 50, and the warning text
// fails with a red of 120.
bool IsCurvePixel(COLORREF colour)
{
    return GetRValue(colour) > 170 && GetRValue(colour) > GetGValue(colour) + 50;
}

// Curve pixels in a column between two rows (inclusive).
int CurvePixelsInColumn(const Picture& image, int column, int top, int bottom)
{
    int count = 0;
    for (int row = top; row <= bottom; ++row)
        count += IsCurvePixel(image.At(column, row)) ? 1 : 0;
    return count;
}

// Reads the panel's memory DC directly, so no paint message and no visible window is needed before
// the picture is taken.
Picture ImageOf(const LocalEffect& effect) { return Capture(effect->panel->memoryDC, CLIENT); }

// The panel's picture as the host program saves it: a 24-bit bottom-up BMP of the client area.
Picture HostPicture(HWND window)
{
    // Still empty when returned after a failure. ADD_FAILURE marks the test failed but does not
    // stop it, so callers that read pixels should check the size first.
    Picture picture;
    const std::string path = TempPath("morv-panel-test.bmp");
    std::string error;
    if (!host::SavePanelImage(window, path, &error)) {
        ADD_FAILURE() << error;
        return picture;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    // Larger than the file expected: 54 header bytes and 200 rows of 1540 bytes make 308054.
    std::vector<uint8_t> bmp(400000);
    // Shrinks the buffer to what was read. A file that did not open leaves it empty, which keeps
    // width and height at 0 and fails the check below.
    bmp.resize(file ? std::fread(bmp.data(), 1, bmp.size(), file) : 0);
    if (file)
        std::fclose(file);
    DeleteFileA(path.c_str());
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    // The two BMP headers take 14 + 40 bytes. Pixel offset, width and height stand at bytes 10, 18
    // and 22, and memcpy avoids unaligned reads.
    if (bmp.size() > 54) {
        std::memcpy(&offset, &bmp[10], 4);
        std::memcpy(&width, &bmp[18], 4);
        std::memcpy(&height, &bmp[22], 4);
    }
    // BMP rows are padded to a multiple of 4 bytes: 513 pixels take 1539 bytes and are stored in
    // 1540.
    const int stride = (width * 3 + 3) & ~3;
    // The size must match exactly, which rules out other colour depths and cut files before any
    // pixel is indexed. A top-down file, with its negative height, is refused as well.
    if (width <= 0 || height <= 0 || offset + static_cast<size_t>(stride) * height != bmp.size()) {
        ADD_FAILURE() << "not a 24-bit picture of the panel";
        return picture;
    }
    picture.area = {0, 0, width, height};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The file stores the bottom row first, so picture row 0 comes from the last stored
            // row.
            const uint8_t* p = &bmp[offset + static_cast<size_t>(height - 1 - y) * stride + x * 3];
            // The bytes of a pixel come as blue, green, red.
            picture.pixels.push_back(RGB(p[2], p[1], p[0]));
        }
    }
    return picture;
}

// ---- Through the module, as a host drives it. ----

class PanelThroughHost : public ModuleFixture {};

TEST_F(PanelThroughHost, DragMovesCentralFreqAndAngleAndRedesigns)
{
    host::HostedEffect effect(*module);
    const HWND panel = effect.GetWindowHandle();
    ASSERT_NE(nullptr, panel);
    EXPECT_FALSE(IsWindowVisible(panel));  // the host decides when to show it

    // Column 304 and row 74, where the marker stands with the default parameters.
    const int x = MarkerColumn(1000.0), y = MarkerRow(90.0);
    size_t from = effect.requests.size();
    SendMessageA(panel, WM_MOUSEMOVE, 0, At(x + 1, y + 1));  // nothing held: nothing happens
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(x + 1, y + 1));
    EXPECT_TRUE(CodesAfter(effect.requests, from).empty());

    // The press was one pixel off the marker's centre in both directions, and that offset must
    // last through the drag. The pointer at (x + 41, y + 11) puts the marker at (x + 40, y + 10),
    // about 1967 Hz and 61 degrees.
    SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, At(x + 41, y + 11));
    std::vector<std::pair<int, int>> expected = {{host::kParameterChanged, host::kParamCentralFreq},
                                                 {host::kParameterChanged, host::kParamAngle}};
    // Both values are announced first, Central Freq before Angle, and a single redesign follows
    // for the two of them.
    expected.insert(expected.end(), REDESIGN.begin(), REDESIGN.end());
    EXPECT_EQ(expected, Notices(effect.requests, from));
    EXPECT_NEAR(ColumnHertz(x + 40), effect.GetDouble(host::kParamCentralFreq), 1e-9);
    EXPECT_NEAR(RowDegrees(y + 10), effect.GetDouble(host::kParamAngle), 1e-9);

    // The same position again, or keys other than the left button alone: no notice, but the
    // redesign runs all the same.
    for (const WPARAM keys : {WPARAM{MK_LBUTTON}, WPARAM{MK_LBUTTON | MK_SHIFT}}) {
        from = effect.requests.size();
        SendMessageA(panel, WM_MOUSEMOVE, keys, At(x + 41, y + 11));
        EXPECT_EQ(REDESIGN, Notices(effect.requests, from)) << keys;
    }

    SendMessageA(panel, WM_LBUTTONUP, 0, At(x + 41, y + 11));
    from = effect.requests.size();
    // The message still claims that the left button is held, so this shows that the release ended
    // the drag, whatever the key flags say.
    SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, At(x + 100, y + 30));
    EXPECT_TRUE(CodesAfter(effect.requests, from).empty());  // released: moves do nothing
    EXPECT_NEAR(ColumnHertz(x + 40), effect.GetDouble(host::kParamCentralFreq), 1e-9);
}

TEST_F(PanelThroughHost, DragPastTheEdgesStopsAtTheLimits)
{
    struct Case {
        int dx, dy;
        double hertz, degrees;
    };
    // 48 kHz: Central Freq is limited to 10 ... 20000 Hz, Angle to -180 ... 180 degrees.
    const Case cases[] = {{-2000, -2000, 10.0, 180.0}, {2000, 2000, 20000.0, -180.0}};
    for (const Case& c : cases) {
        // A new instance for each case, so that the marker starts from 1000 Hz and 90 degrees
        // again.
        host::HostedEffect effect(*module);
        const HWND panel = effect.GetWindowHandle();
        const int x = MarkerColumn(1000.0), y = MarkerRow(90.0);
        SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
        // Far outside the client area: the first case goes to column 304 - 2000 = -1696 and row 74
        // - 2000 = -1926.
        SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, At(x + c.dx, y + c.dy));
        SendMessageA(panel, WM_LBUTTONUP, 0, At(x + c.dx, y + c.dy));
        // Compared exactly, since a clamped value must be the limit itself and not the nearest
        // value a pixel can express.
        EXPECT_EQ(c.hertz, effect.GetDouble(host::kParamCentralFreq));
        EXPECT_EQ(c.degrees, effect.GetDouble(host::kParamAngle));

        // The marker stands on the clamped values: a press there grabs it again, and a move
        // that stays put redesigns and keeps the values.
        const size_t from = effect.requests.size();
        SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(MarkerColumn(c.hertz), MarkerRow(c.degrees)));
        SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, At(MarkerColumn(c.hertz), MarkerRow(c.degrees)));
        SendMessageA(panel, WM_LBUTTONUP, 0, At(MarkerColumn(c.hertz), MarkerRow(c.degrees)));
        const auto notices = Notices(effect.requests, from);
        // An assertion that stops the test, because the next line steps back three elements from
        // the end.
        ASSERT_GE(notices.size(), REDESIGN.size()) << c.dx;
        // Just the tail is compared, so a parameter notice ahead of the redesign is tolerated.
        EXPECT_EQ(REDESIGN, decltype(notices)(notices.end() - 3, notices.end())) << c.dx;
        EXPECT_EQ(c.hertz, effect.GetDouble(host::kParamCentralFreq));
        EXPECT_EQ(c.degrees, effect.GetDouble(host::kParamAngle));
    }
}

TEST_F(PanelThroughHost, BlowUpPostsOneWarningThatTheLoopDelivers)
{
    host::HostedEffect effect(*module);
    const HWND panel = effect.GetWindowHandle();
    // Empties the queue, so that messages left from creation do not mix with those the run posts.
    host::PumpMessages();

    // A restored filter that multiplies by 1e16 blows up on the first sample of 1.
    std::vector<double> taps = ScaleTaps(1e16);
    const double angle = 1.0;
    // The flags are saved as one byte each. Taking the first byte of these integers works because
    // Windows machines are little-endian.
    const int32_t bypass = 0, valid = 1, unstable = 0;
    const double low = 500.0, high = 2000.0;
    auto bytes = [](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        return host::Bytes(b, b + n);
    };
    // The chunks carry no names, so their order is what identifies them: angle, three flag bytes,
    // the filter's taps, then the two range limits.
    effect.chunksToLoad = {bytes(&angle, 8), bytes(&bypass, 1), bytes(&valid, 1), bytes(&unstable, 1),
                           bytes(taps.data(), taps.size() * 8), bytes(&low, 8), bytes(&high, 8)};
    effect.LoadState();
    // Every one of the 2048 samples is 1, yet the whole run may post one warning and no more.
    effect.Run(std::vector<double>(2048, 1.0));

    MSG message;
    int posted = 0;
    // The filter takes out this window's warnings alone. DispatchMessageA returns what the window
    // procedure returned, hence the 1 expected below.
    while (PeekMessageA(&message, panel, WM_UNSTABLE_WARNING, WM_UNSTABLE_WARNING, PM_REMOVE)) {
        ++posted;
        EXPECT_EQ(1u, message.wParam);
        EXPECT_EQ(1, DispatchMessageA(&message));
    }
    EXPECT_EQ(1, posted);
    // The text appears after the message is dispatched. A threshold of 20 pixels proves that
    // something is written without depending on how the font is rendered.
    EXPECT_GT(CountColour(HostPicture(panel), WARNING_TEXT, MESSAGE_LINE), 20);
}

TEST_F(PanelThroughHost, InstancesKeepTheirOwnPanelsWhateverTheUnloadOrder)
{
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, {2, 0, 1}, {1, 2, 0}}) {
        std::vector<std::unique_ptr<host::HostedEffect>> effects;
        for (int i = 0; i < 3; ++i)
            effects.push_back(std::make_unique<host::HostedEffect>(*module));
        std::vector<HWND> windows;
        for (auto& effect : effects)
            windows.push_back(effect->GetWindowHandle());
        EXPECT_NE(windows[0], windows[1]);
        EXPECT_NE(windows[1], windows[2]);

        for (size_t k = 0; k < order.size(); ++k) {
            effects[order[k]].reset();
            EXPECT_FALSE(IsWindow(windows[order[k]]));
            // The instances later in the order are still alive, and each one must go on answering
            // its own panel after the others are gone.
            for (size_t other = k + 1; other < order.size(); ++other) {
                host::HostedEffect& alive = *effects[order[other]];
                const HWND panel = windows[order[other]];
                ASSERT_TRUE(IsWindow(panel));
                // Another frequency each round, 800 Hz and then 900 Hz, so the marker has to
                // follow this change and cannot pass by standing where it was.
                const double hertz = 800.0 + 100.0 * k;
                alive.SetDouble(host::kParamCentralFreq, hertz);
                // Drag from where the marker now stands.
                const int x = MarkerColumn(hertz), y = MarkerRow(90.0);
                SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
                SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, At(x, y + 5));
                SendMessageA(panel, WM_LBUTTONUP, 0, At(x, y + 5));
                EXPECT_NEAR(RowDegrees(y + 5), alive.GetDouble(host::kParamAngle), 1e-9);
                // Puts the angle back, because the next round looks for the marker at the row of
                // 90 degrees.
                alive.SetDouble(host::kParamAngle, 90.0);
            }
        }
        host::PumpMessages();
    }
}

TEST_F(PanelThroughHost, HostWritesThePanelImage)
{
    host::HostedEffect effect(*module);
    const Picture image = HostPicture(effect.GetWindowHandle());
    // Stops here if the picture is empty or of another size, since the pixel lookups below rely on
    // 513 by 200.
    ASSERT_EQ(static_cast<size_t>(513 * 200), image.pixels.size());
    EXPECT_FALSE(IsWindowVisible(effect.GetWindowHandle()));
    EXPECT_EQ(MARKER, image.At(MarkerColumn(1000.0), MarkerRow(90.0)));
    // 100 Hz falls on column 167, far below the default band, so the curve must lie on the 0
    // degree row there.
    EXPECT_TRUE(IsCurvePixel(image.At(static_cast<int>(CurveColumn(100.0)), MIDDLE_ROW)));
    EXPECT_EQ(0, CountColour(image, WARNING_TEXT, MESSAGE_LINE));
}

// ---- In the test program, looking at the panel's image. ----

class PanelImage : public ::testing::Test {
protected:
    // Clears what earlier tests left in this thread's message queue, which the tests of the
    // program share.
    void SetUp() override { host::PumpMessages(); }
};

struct CurveCase {
    const char* name;
    double degrees, hertz, q;
};

TEST_F(PanelImage, CurveFollowsTheTargetOfTheParameters)
{
    const CurveCase cases[] = {
        {"defaults", 90.0, 1000.0, 1.0},    {"square corners", 90.0, 1000.0, 0.5},
        {"flat", 0.0, 1000.0, 1.0},         {"negative", -120.0, 300.0, 2.0},
        {"narrow", 45.0, 5000.0, 10.0},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        LocalEffect effect;
        effect->SetParameter(PARAM_ANGLE, const_cast<double*>(&c.degrees), 0);
        effect->SetParameter(PARAM_CENTRAL_FREQ, const_cast<double*>(&c.hertz), 0);
        effect->SetParameter(PARAM_Q_FACTOR, const_cast<double*>(&c.q), 0);
        // Taken straight after the last SetParameter: setting a value has to redraw the memory
        // image by itself.
        const Picture image = ImageOf(effect);

        // Far outside the band the curve lies on 0 degrees; at the centre on the angle.
        const double low = effect->rangeLow, high = effect->rangeHigh;
        // Probes near both ends of the axis. A probe that falls inside a case's band is skipped,
        // as the curve need not be at 0 degrees there.
        for (const double hertz : {15.0, 19000.0}) {
            if (hertz > low && hertz < high)
                continue;
            const int column = static_cast<int>(CurveColumn(hertz));
            // The curve must show in rows 100 to 108, while rows 44 to 96 and 112 to 164 stay free
            // of it. The rows between are left unchecked for the thickness of the stroke.
            EXPECT_GT(CurvePixelsInColumn(image, column, MIDDLE_ROW - 4, MIDDLE_ROW + 4), 0) << hertz;
            EXPECT_EQ(0, CurvePixelsInColumn(image, column, 44, MIDDLE_ROW - 8)) << hertz;
            EXPECT_EQ(0, CurvePixelsInColumn(image, column, MIDDLE_ROW + 8, 164)) << hertz;
        }
        // Beside the marker, which covers 3 rows either side of its centre.
        const int centre = static_cast<int>(std::lround(CurveColumn(c.hertz)));
        // For 1000 Hz and 90 degrees this is column 303 and row 74, so rows 67 to 81 are searched,
        // four more on either side than the marker covers.
        const int row = static_cast<int>(std::lround(CurveRow(c.degrees)));
        EXPECT_GT(CurvePixelsInColumn(image, centre, row - 7, row + 7), 0);
        // Where the band is wide enough that its edges' strokes stay clear of the centre, a
        // raised curve leaves the 0 degree line there. (Below 0, the wide world-unit pen of the
        // corners reaches up to the line in Wine's rendering.)
        if (c.degrees > 0.0 && CurveColumn(high) - CurveColumn(c.hertz) > 12.0) {
            // The flat case must not get here: its curve is the 0 degree line itself.
            EXPECT_EQ(0, CurvePixelsInColumn(image, centre, MIDDLE_ROW - 3, MIDDLE_ROW + 3));
        }

        // The marker is drawn on top, at (Central Freq, Angle).
        EXPECT_EQ(MARKER, image.At(MarkerColumn(c.hertz), MarkerRow(c.degrees)));
        // The point keeps the exact parameter values, although its place on the screen is rounded
        // to a pixel.
        EXPECT_EQ(c.hertz, effect->panel->points->items[0].xValue);
        EXPECT_EQ(c.degrees, effect->panel->points->items[0].yValue);
    }
}

TEST_F(PanelImage, CurvePointsForTheDefaults)
{
    LocalEffect effect;
    // A reference that is used again after SetParameter, so the panel must update this set in
    // place and not replace it.
    const DataSet& set = *effect->panel->graph->sets[0];
    // Pairs of log10 Hz and degrees. The band lies evenly about 3, which is 1000 Hz, and its
    // corners begin at 72, which is 0.8 of 90 degrees. The ends at 0.8 and 4.34 lie beyond the
    // axis of 1 to 4.301, so the line runs off both sides.
    const double expected[8][2] = {{0.8, 0},  {2.76, 0},  {2.76, 72}, {2.81, 90},
                                   {3.19, 90}, {3.24, 72}, {3.24, 0},  {4.34, 0}};
    for (int i = 0; i < 8; ++i) {
        // The table is rounded to two decimals, so half a hundredth is allowed.
        EXPECT_NEAR(expected[i][0], set.vertices[i].X, 0.005) << i;
        EXPECT_NEAR(expected[i][1], set.vertices[i].Y, 0.005) << i;
    }

    // Q 0.5: square corners, P2 = P3 and P4 = P5.
    const double half = 0.5;
    effect->SetParameter(PARAM_Q_FACTOR, const_cast<double*>(&half), 0);
    EXPECT_EQ(set.vertices[2].X, set.vertices[3].X);
    EXPECT_EQ(set.vertices[2].Y, set.vertices[3].Y);
    EXPECT_EQ(set.vertices[4].X, set.vertices[5].X);
    EXPECT_EQ(set.vertices[4].Y, set.vertices[5].Y);
    // With the corners gone the edges rise to the full angle and no longer to 72 degrees.
    EXPECT_FLOAT_EQ(90.0f, set.vertices[2].Y);
}

TEST_F(PanelImage, WarningLineShowsAndClears)
{
    LocalEffect effect;
    const HWND panel = effect->GetWindowHandle();
    const Picture empty = ImageOf(effect);
    EXPECT_EQ(0, CountColour(empty, WARNING_TEXT, MESSAGE_LINE));

    // SendMessageA calls the window procedure directly, so no message loop is needed. A wParam of
    // 1 shows the warning and 0 removes it.
    EXPECT_EQ(1, SendMessageA(panel, WM_UNSTABLE_WARNING, 1, 0));
    EXPECT_STREQ("WARNING: Unstable Coefficients!", effect->panel->messageLine->content);
    EXPECT_GT(CountColour(ImageOf(effect), WARNING_TEXT, MESSAGE_LINE), 20);

    EXPECT_EQ(1, SendMessageA(panel, WM_UNSTABLE_WARNING, 0, 0));
    // No pixel may differ from the first picture, so clearing has to restore the background and
    // not merely hide the text.
    EXPECT_EQ(0, CountDifferent(ImageOf(effect), empty, CLIENT));

    // Other private messages answer 0 and draw nothing.
    for (const UINT message : {UINT{WM_APP}, UINT{WM_UNSTABLE_WARNING + 1}, UINT{0xBFFF}, UINT{0xC123}}) {
        // The values cover both ends of the WM_APP range, 0x8000 and 0xBFFF, the number next to
        // the warning, and one from the range of registered messages.
        EXPECT_EQ(0, SendMessageA(panel, message, 1, 0)) << message;
        EXPECT_EQ(0, CountDifferent(ImageOf(effect), empty, CLIENT)) << message;
    }
}

TEST_F(PanelImage, ReadingCurrentValueSetsOrClearsTheLine)
{
    LocalEffect effect;
    char text[512];
    effect->shownLow = effect->shownHigh = 0.0;  // as after a failed design
    // Reading has a side effect: it fills the text and also sets or clears the panel's line, here
    // because both shown limits are 0.
    effect->GetParameter(PARAM_CURRENT_VALUE, text);
    EXPECT_STREQ("WARNING: Unstable Coefficients!", effect->panel->messageLine->content);
    EXPECT_GT(CountColour(ImageOf(effect), WARNING_TEXT, MESSAGE_LINE), 20);

    // A new design followed by another read must empty the line, in its content and in the image.
    effect->Redesign();
    effect->GetParameter(PARAM_CURRENT_VALUE, text);
    EXPECT_STREQ("", effect->panel->messageLine->content);
    EXPECT_EQ(0, CountColour(ImageOf(effect), WARNING_TEXT, MESSAGE_LINE));
}

TEST_F(PanelImage, RestoredStateMovesTheMarkerAndTheCurve)
{
    LocalEffect source;
    const double angle = -60.0, hertz = 3000.0;
    source->SetParameter(PARAM_ANGLE, const_cast<double*>(&angle), 0);
    source->SaveState();

    LocalEffect target;
    // Set before the load and different from the source's 1000 Hz. The state must leave it alone,
    // so the marker ends at the restored angle and at the target's own frequency.
    target->SetParameter(PARAM_CENTRAL_FREQ, const_cast<double*>(&hertz), 0);
    target.chunksToLoad.assign(source.savedChunks.begin(), source.savedChunks.end());
    target->LoadState();
    const PlotPoint& marker = target->panel->points->items[0];
    EXPECT_EQ(hertz, marker.xValue);
    // The restored angle is allowed a rounding error, whereas the frequency, which the load does
    // not touch, must match exactly.
    EXPECT_NEAR(angle, marker.yValue, 1e-9);
    const Picture image = ImageOf(target);
    EXPECT_EQ(MARKER, image.At(MarkerColumn(hertz), MarkerRow(angle)));
    // The two mappings differ slightly: for 3000 Hz and -60 degrees the curve is at column 368,
    // row 124 and the marker at column 369, row 125.
    const int row = static_cast<int>(std::lround(CurveRow(angle)));
    EXPECT_GT(CurvePixelsInColumn(image, static_cast<int>(std::lround(CurveColumn(hertz))), row - 7, row + 7), 0);
}

TEST_F(PanelImage, HiddenValueRedrawsWithoutChangingTheImage)
{
    LocalEffect effect;
    const Picture before = ImageOf(effect);
    const double value = 42.5;
    const size_t from = effect.requests.size();
    effect->SetParameter(PARAM_HIDDEN_VALUE, const_cast<double*>(&value), 0);
    EXPECT_EQ(value, effect->panel->graph->hiddenValue);
    // One notice and nothing else: this parameter must not start a redesign.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{host::kParameterChanged, PARAM_HIDDEN_VALUE}}),
              Notices(effect.requests, from));
    EXPECT_EQ(0, CountDifferent(ImageOf(effect), before, CLIENT));
}

// A panel whose window could not be made (here: an owner window that does not exist) draws
// into nothing and never repaints the whole desktop.
TEST_F(PanelImage, PanelWithoutAWindowRepaintsNothing)
{
    // The bystander serves as a detector. InvalidateRect with a null window marks other windows
    // for repainting, and this one would then gain an update region.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MorvTestBystander";
    RegisterClassA(&windowClass);
    const HWND bystander = CreateWindowExA(0, "MorvTestBystander", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, bystander);
    // Drops the update region that showing the window created, so one found at the end must come
    // from the effect.
    ValidateRect(bystander, nullptr);

    host::HostRecorder::Settings settings;
    // A handle value that names no window, which makes the creation of the panel window fail.
    settings.parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0));
    {
        // The block ends before the check, so destroying an effect without a window is covered
        // too.
        LocalEffect effect(settings);
        EXPECT_EQ(nullptr, effect->GetWindowHandle());
        const double angle = 30.0, hidden = 1.0;
        effect->SetParameter(PARAM_ANGLE, const_cast<double*>(&angle), 0);
        effect->SetParameter(PARAM_HIDDEN_VALUE, const_cast<double*>(&hidden), 0);
        char text[512];
        EXPECT_EQ(1, effect->GetParameter(PARAM_CURRENT_VALUE, text));
        // Called directly, since there is no window to send the message to. The answer is 1 all
        // the same.
        EXPECT_EQ(1, effect->panel->OnUserMessage(nullptr, WM_UNSTABLE_WARNING, 1, 0));
        effect->SaveState();
        effect.chunksToLoad.assign(effect.savedChunks.begin(), effect.savedChunks.end());
        effect->LoadState();
        EXPECT_NEAR(30.0, effect->angleDeg, 1e-9);
    }
    RECT update;
    // GetUpdateRect returns FALSE when nothing in the window waits to be repainted.
    EXPECT_FALSE(GetUpdateRect(bystander, &update, FALSE));
    DestroyWindow(bystander);
    // Comes after DestroyWindow, because a class cannot be unregistered while one of its windows
    // exists.
    UnregisterClassA("MorvTestBystander", GetModuleHandleA(nullptr));
}

TEST_F(PanelImage, DamagedAngleInAStateLeavesThePanelWorking)
{
    // Not a number, both infinities, and finite values up to 1e300. Even 4e9 is beyond a 32-bit
    // int, so none may reach a pixel conversion unchecked.
    const double angles[] = {std::nan(""), 1e300, -1e300, HUGE_VAL, -HUGE_VAL, 4e9, -4e9};
    for (const double restored : angles) {
        LocalEffect source;
        source->SaveState();
        // Chunk 0 holds the angle as an 8-byte double. The other chunks stay intact, so the load
        // fails on nothing else.
        std::memcpy(source.savedChunks[0].data(), &restored, sizeof restored);

        LocalEffect effect;
        effect.chunksToLoad.assign(source.savedChunks.begin(), source.savedChunks.end());
        effect->LoadState();
        const HWND panel = effect->GetWindowHandle();
        // The marker may be anywhere by now, so no outcome of the drag is checked. Handling the
        // messages must simply leave the panel able to go on.
        SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(MarkerColumn(1000.0), MarkerRow(90.0)));
        SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, At(MarkerColumn(1000.0), MarkerRow(90.0)));
        SendMessageA(panel, WM_LBUTTONUP, 0, At(0, 0));

        // A value set afterwards puts marker and curve back in place.
        const double angle = 45.0;
        effect->SetParameter(PARAM_ANGLE, const_cast<double*>(&angle), 0);
        const Picture image = ImageOf(effect);
        // Column 304 and row 89: the frequency is still the default, and the new angle replaces
        // the damaged one completely.
        EXPECT_EQ(MARKER, image.At(MarkerColumn(1000.0), MarkerRow(45.0))) << restored;
        host::PumpMessages();
    }
}

}  // namespace
