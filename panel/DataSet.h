// One curve of the phase graph: its points in single precision (x = log10 Hz, y = degrees),
// its drawing attributes and the GDI+ pen and brush that carry them.
#pragma once

#include <windows.h>

#include <gdiplus.h>

class KYGraph;

constexpr int SET_STYLE_LINE = 1;  // stroke the outline P0..P7 with the pen

constexpr int DATA_SET_POINTS = 8;

class DataSet {
public:
    // The set "Phase": eight points at (0, 0), a pen and a brush. GDI+ must be running.
    DataSet();
    ~DataSet();

    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Copies eight x values and/or eight y values; a null array keeps those values. Returns 0.
    int SetData(const double* xs, const double* ys);

    Gdiplus::PointF* vertices;      // capacity points; 0..7 are the curve, 8..10 are not drawn
    int count;                      // 8
    int capacity;                   // count + 3
    Gdiplus::ARGB penColour;        // outline colour
    Gdiplus::ARGB fillColour;       // fill colour, held in the brush and never painted
    float penWidth;                 // outline width in world units
    int visible;                    // drawn only when nonzero
    int style;                      // SET_STYLE_ bits, set by KYGraph::AddSet
    char* name;                     // "Phase"
    Gdiplus::GpPen* pen;            // colour penColour, unit UnitWorld
    Gdiplus::GpSolidFill* brush;    // colour fillColour
    KYGraph* owner;                 // the graph holding the set; not owned
};
