#include "PanelBackground.h"

#include "IconPictures.h"
#include "Palette.h"
#include "PanelGeometry.h"
#include "TextMask.h"

#include <windows.h>

#include <cmath>
#include <string>

namespace {

using namespace panel_geometry;

constexpr int TITLE_HEIGHT = 26;
constexpr int FREQUENCY_LABEL_ROW = 36;   // vertical centre of the frequency labels' ink
constexpr int PHASE_LABEL_GAP = 4;        // pixels between a phase label and the plot's edge
constexpr int CAPTION_BASELINE = 189;

const FontSpec LABEL_FONT{L"Arial", 9, FW_NORMAL, 0};
const FontSpec CAPTION_FONT{L"Arial", 10, FW_NORMAL, 0};
const FontSpec PRODUCT_FONT{L"Arial", 17, FW_BOLD, 0};
const FontSpec SUBTITLE_FONT{L"Arial", 11, FW_NORMAL, 1};

struct FrequencyLabel {
    double hertz;
    const wchar_t* text;
};

constexpr FrequencyLabel FREQUENCY_LABELS[] = {
    {10, L"10"},    {20, L"20"},  {50, L"50"},  {100, L"100"}, {200, L"200"},  {500, L"500"},
    {1000, L"1k"}, {2000, L"2k"}, {5000, L"5k"}, {10000, L"10k"}, {20000, L"20k"},
};

int Column(double hertz)
{
    return static_cast<int>(std::lround(GraphColumn(hertz)));
}

int Row(double degrees)
{
    return static_cast<int>(std::lround(GraphRow(degrees)));
}

void PaintFrameAndStrips(Canvas& canvas)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    canvas.FillVerticalGradient(0, 0, w, TITLE_HEIGHT, palette::TITLE_TOP, palette::TITLE_BOTTOM);
    canvas.FillRect(0, TITLE_HEIGHT, w, TITLE_HEIGHT + 1, palette::TITLE_RULE);
    canvas.FillVerticalGradient(0, TITLE_HEIGHT + 1, w, h, palette::BODY_TOP, palette::BODY_BOTTOM);

    // A one-pixel dark outline with a light inner edge at the top and left.
    canvas.FillRect(0, 0, w, 1, palette::FRAME_DARK);
    canvas.FillRect(0, h - 1, w, h, palette::FRAME_DARK);
    canvas.FillRect(0, 0, 1, h, palette::FRAME_DARK);
    canvas.FillRect(w - 1, 0, w, h, palette::FRAME_DARK);
    canvas.FillRect(1, 1, w - 1, 2, palette::FRAME_LIGHT);
    canvas.FillRect(1, 1, 2, TITLE_HEIGHT, palette::FRAME_LIGHT);
}

void PaintTitle(Canvas& canvas)
{
    const int baseline = 19;
    canvas.StrokePolyline(PhaseCurveMark(9.5, 4.5, 19.0), 2.0, palette::ACCENT);
    canvas.FillRoundedRect(17.0, 7.0, 21.0, 11.0, 0.6, palette::MARKER);

    const TextMask product(L"Morv", PRODUCT_FONT);
    const int productX = product.OriginForInkLeft(36);
    canvas.DrawMask(product, productX, product.OriginForBaseline(baseline), palette::PRODUCT);

    const TextMask subtitle(L"Phase Rotator", SUBTITLE_FONT);
    canvas.DrawMask(subtitle, subtitle.OriginForInkLeft(productX + product.InkRight() + 9),
                    subtitle.OriginForBaseline(baseline), palette::SUBTITLE);

    const TextMask hint(L"Drag the marker to set centre frequency and angle", CAPTION_FONT);
    canvas.DrawMask(hint, hint.OriginForInkRight(CLIENT_WIDTH - 10), hint.OriginForBaseline(baseline - 1),
                    palette::CAPTION);
}

// The plot area spans columns PLOT_LEFT to PLOT_RIGHT and rows PLOT_TOP to PLOT_BOTTOM, both
// ends included: the graph puts 10 Hz and 20 kHz on the outer columns and +-180 degrees on the
// outer rows. Those four lines are the solid edge; the other 30-degree rows are dotted.
void PaintPlot(Canvas& canvas)
{
    canvas.FillRect(PLOT_LEFT - 1, PLOT_TOP - 1, PLOT_RIGHT + 2, PLOT_BOTTOM + 2, palette::PLOT_SHADOW);
    canvas.FillRect(PLOT_LEFT, PLOT_TOP, PLOT_RIGHT + 1, PLOT_BOTTOM + 1, palette::PLOT_BACKGROUND);

    for (const FrequencyLabel& label : FREQUENCY_LABELS) {
        const int x = Column(label.hertz);
        canvas.FillRect(x, PLOT_TOP + 1, x + 1, PLOT_BOTTOM, palette::DECADE_LINE);
    }
    for (int degrees = -150; degrees <= 150; degrees += 30) {
        const int y = Row(degrees);
        const Rgb colour = degrees == 0 ? palette::GRID_ZERO : palette::GRID;
        for (int x = PLOT_LEFT + 2; x < PLOT_RIGHT; x += 2) {
            canvas.SetPixel(x, y, colour);
        }
    }
    canvas.FillRect(PLOT_LEFT, PLOT_TOP, PLOT_RIGHT + 1, PLOT_TOP + 1, palette::PLOT_EDGE);
    canvas.FillRect(PLOT_LEFT, PLOT_BOTTOM, PLOT_RIGHT + 1, PLOT_BOTTOM + 1, palette::PLOT_EDGE);
    canvas.FillRect(PLOT_LEFT, PLOT_TOP, PLOT_LEFT + 1, PLOT_BOTTOM + 1, palette::PLOT_EDGE);
    canvas.FillRect(PLOT_RIGHT, PLOT_TOP, PLOT_RIGHT + 1, PLOT_BOTTOM + 1, palette::PLOT_EDGE);
}

void PaintScaleLabels(Canvas& canvas)
{
    for (const FrequencyLabel& label : FREQUENCY_LABELS) {
        const TextMask text(label.text, LABEL_FONT);
        canvas.DrawMask(text, text.OriginForInkCentreX(GraphColumn(label.hertz)),
                        text.OriginForInkCentreY(FREQUENCY_LABEL_ROW), palette::LABEL);
    }
    for (int degrees = 180; degrees >= -180; degrees -= 30) {
        const std::wstring number = std::to_wstring(degrees);
        const TextMask text(number, LABEL_FONT);
        const int y = text.OriginForInkCentreY(GraphRow(degrees));
        canvas.DrawMask(text, text.OriginForInkRight(PLOT_LEFT - PHASE_LABEL_GAP), y, palette::LABEL);
        canvas.DrawMask(text, text.OriginForInkLeft(PLOT_RIGHT + 1 + PHASE_LABEL_GAP), y, palette::LABEL);
    }
}

void PaintFooter(Canvas& canvas)
{
    canvas.FillRoundedRect(MESSAGE_LEFT - 6, MESSAGE_TOP - 3, MESSAGE_RIGHT + 6, MESSAGE_BOTTOM + 5, 3.0,
                           palette::SLOT_EDGE);
    canvas.FillRoundedRect(MESSAGE_LEFT - 5, MESSAGE_TOP - 2, MESSAGE_RIGHT + 5, MESSAGE_BOTTOM + 4, 2.5,
                           palette::SLOT);

    const TextMask phase(L"Phase (degrees)", CAPTION_FONT);
    canvas.DrawMask(phase, phase.OriginForInkLeft(PLOT_LEFT), phase.OriginForBaseline(CAPTION_BASELINE),
                    palette::CAPTION);
    const TextMask frequency(L"Frequency (Hz)", CAPTION_FONT);
    canvas.DrawMask(frequency, frequency.OriginForInkRight(PLOT_RIGHT + 1),
                    frequency.OriginForBaseline(CAPTION_BASELINE), palette::CAPTION);
}

}  // namespace

Canvas PaintPanelBackground()
{
    Canvas canvas(CLIENT_WIDTH, CLIENT_HEIGHT, palette::BODY_TOP);
    PaintFrameAndStrips(canvas);
    PaintTitle(canvas);
    PaintPlot(canvas);
    PaintScaleLabels(canvas);
    PaintFooter(canvas);
    return canvas;
}
