/*
 * Keeps a fixed number of points as floats, with a name and a GDI+ pen and brush, all owned from
 * constructor to destructor; SetData overwrites the points in place.
 */
#include "DataSet.h"

#include <cstring>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {
const char SET_NAME[] = "Phase";
}

DataSet::DataSet()
    : vertices(nullptr),
      count(DATA_SET_POINTS),
      capacity(DATA_SET_POINTS + 3),
      penColour(0),
      fillColour(0x00969696),
      penWidth(0.0f),
      visible(1),
      style(0),
      name(nullptr),
      pen(nullptr),
      brush(nullptr),
      owner(nullptr)
{
    vertices = new PointF[capacity]();
    try {
        name = new char[sizeof(SET_NAME)];
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the points are freed here.
        delete[] vertices;
        throw;
    }
    std::memcpy(name, SET_NAME, sizeof(SET_NAME));
    GdipCreatePen1(penColour, 1.0f, UnitWorld, &pen);
    GdipCreateSolidFill(fillColour, &brush);
}

DataSet::~DataSet()
{
    delete[] vertices;
    if (pen)
        GdipDeletePen(pen);
    if (brush)
        GdipDeleteBrush(brush);
    delete[] name;
}

int DataSet::SetData(const double* xs, const double* ys)
{
    count = DATA_SET_POINTS;
    capacity = DATA_SET_POINTS + 3;
    // A null array leaves that coordinate as it was; a given one must hold DATA_SET_POINTS values.
    for (int i = 0; i < DATA_SET_POINTS; ++i) {
        if (xs)
            vertices[i].X = static_cast<REAL>(xs[i]);
        if (ys)
            vertices[i].Y = static_cast<REAL>(ys[i]);
    }
    return 0;
}
