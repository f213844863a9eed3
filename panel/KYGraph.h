// The phase graph: one curve of eight points on a logarithmic frequency axis, drawn with GDI+
// into a target DC over a snapshot of the target's background under an outer rectangle.
#pragma once

#include "BitmapDC.h"
#include "DataSet.h"
#include "KYObject.h"

#include <windows.h>

#include <gdiplus.h>

class KYGraph : public KYObject {
public:
    // plot becomes bounds, the area the ranges map onto; outer is the area Draw restores from
    // the snapshot taken here. Needs xMin > 0, xMin < xMax and yMin < yMax. Draws nothing.
    KYGraph(RECT outer, RECT plot, HDC target, float xMin, float xMax, float yMin, float yMax);
    // Releases the snapshot. The data set is not the graph's: its owner deletes it first.
    ~KYGraph() override;

    // Index 0: creates set 0 with these attributes and SET_STYLE_LINE; any other index does
    // nothing. Always returns 0.
    int AddSet(int index, Gdiplus::ARGB fillColour, Gdiplus::ARGB penColour, float penWidth);

    // Restores the background under outer and strokes set 0; the argument is not used.
    void Draw(int unused) override;

    DataSet* sets[1];    // set 0, made by AddSet, deleted by the graph's owner
    float yMin;
    float yMax;
    HDC target;          // not owned
    HDC snapshot;        // owned: the target's pixels under outer at construction
    RECT outer;
    float logXMin;       // log10 of the lower end of the x range
    float logXMax;       // log10 of the upper end of the x range
    double hiddenValue;  // kept for the effect; the graph does not read it

private:
    void StrokeOutline(Gdiplus::GpGraphics* graphics, const DataSet& set);

    OwnedBitmap snapshotBitmap;
};
