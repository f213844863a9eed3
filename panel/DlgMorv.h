// The effect's panel: the target phase curve over 10 Hz to 20 kHz, one marker at
// (Central Freq, Angle) that the user drags, and the warning line.
#pragma once

#include "BaseWnd.h"

#include <windows.h>
#include <gdiplus.h>

class PlugIn;
class KYGraph;
class KYText;
class PointSet;

class DlgMorv final : public BaseWnd {
public:
    DlgMorv(PlugIn* effect, HWND parent, RECT rect);
    ~DlgMorv();  // not virtual: the effect deletes a DlgMorv

    // Rebuilds the curve from the effect's values, redraws the marker, repaints the window.
    void UpdateCurve();

    void OnLButtonDown(int x, int y, WPARAM keys) override;
    void OnLButtonUp(int x, int y, WPARAM keys) override;
    void OnMouseMove(int x, int y, WPARAM keys) override;
    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    PointSet* points;                                   // owned: the one marker
    KYText* messageLine;                                // owned: the warning line
    Gdiplus::GdiplusStartupInput gdiplusStartupInput;   // version 1, defaults otherwise
    ULONG_PTR gdiplusToken;                             // from GdiplusStartup, 0 when it failed
    PlugIn* effect;                                     // not owned: the effect that made the panel
    KYGraph* graph;                                     // owned: the target phase curve

private:
    // Deletes the drawables and ends this panel's GDI+ session; safe on a partly built panel.
    void Release();
};
