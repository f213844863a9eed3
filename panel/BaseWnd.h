// The window base of the panel: one hidden popup window of class "KY_MYBASEWND", a memory DC
// holding the composed client image, a background DC holding bitmap IDB_PANEL, and a window
// procedure that routes messages to 26 virtual handlers in a fixed slot order.
#pragma once

#include "BitmapDC.h"

#include <windows.h>

class BaseWnd {
public:
    // Registers (or finds) the window class and creates the hidden popup window, owned by
    // parent, at rect (screen coordinates). OnCreate has run when the constructor returns.
    BaseWnd(HWND parent, RECT rect);
    // Not virtual: owners delete the most derived type.
    ~BaseWnd();

    BaseWnd(const BaseWnd&) = delete;
    BaseWnd& operator=(const BaseWnd&) = delete;

    // The window procedure of the class. The system calls it on the thread of the window's
    // message loop, in the host's floating-point settings: it dispatches in the module's.
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The handlers, in slot order. x and y are client coordinates, read as signed 16-bit
    // numbers; keys is the message's wParam (MK_ flags).
    virtual void OnCreate(HWND window);                                    // 0  WM_CREATE
    virtual void OnPaint(HDC dc, PAINTSTRUCT paint);                       // 1  WM_PAINT
    virtual void OnSize(int width, int height, WPARAM sizeType);           // 2  WM_SIZE
    virtual void OnLButtonDown(int x, int y, WPARAM keys);                 // 3
    virtual void OnLButtonUp(int x, int y, WPARAM keys);                   // 4
    virtual void OnLButtonDblClk(int x, int y, WPARAM keys);               // 5
    virtual void OnRButtonDown(int x, int y, WPARAM keys);                 // 6
    virtual void OnRButtonUp(int x, int y, WPARAM keys);                   // 7
    virtual void OnMouseMove(int x, int y, WPARAM keys);                   // 8
    virtual void OnMouseWheel(int x, int y, WPARAM wParam);                // 9
    virtual void OnNcLButtonDblClk(WPARAM wParam, LPARAM lParam);          // 10
    virtual void OnNcLButtonDown(WPARAM wParam, LPARAM lParam);            // 11
    virtual void OnMouseLeave();                                           // 12
    virtual void OnKillFocus();                                            // 13
    virtual void OnSetFocus();                                             // 14
    virtual void Reserved15(int);                                          // 15 never routed
    virtual void OnMouseHover(int x, int y);                               // 16
    virtual LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);               // 17
    virtual LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);                 // 18
    virtual void OnCommand(WPARAM wParam, LPARAM lParam);                  // 19
    virtual void OnTimer(WPARAM wParam, LPARAM lParam);                    // 20
    // Every message from WM_APP (0x8000) up; the result is the window procedure's.
    virtual LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);  // 21
    // Nonzero lets the default processing destroy the window; 0 keeps it.
    virtual int OnClose();                                                 // 22
    virtual void OnShowWindow(WPARAM shown);                               // 23
    virtual void OnNotify(WPARAM wParam, LPARAM lParam);                   // 24
    // Copies the background into the memory DC; with redraw, repaints the window.
    virtual void Refresh(BOOL redraw);                                     // 25

    // Invalidates area (the whole client area when null) without erasing and updates the
    // window; does nothing once the window is gone.
    void Repaint(const RECT* area);

    HWND hwnd;                  // null when no window could be made, or once it was destroyed
    HWND parent;                // owner of the popup window
    HDC memoryDC;               // the composed client image; all drawing goes here
    HDC backgroundDC;           // holds the background bitmap; null when bitmapId is 0
    COLORREF backgroundColour;  // colour of backgroundBrush
    HBRUSH backgroundBrush;     // fills the memory DC when there is no background bitmap
    int bitmapId;               // background bitmap resource; 0 means none

    // Live BaseWnd objects; the class is registered by the first and unregistered by the last.
    static int windowCount;

private:
    void BuildImage(HWND window);
    void ReleaseImage();

    OwnedBitmap memoryBitmap;      // the client image, owned by memoryDC
    OwnedBitmap backgroundBitmap;  // the background picture, owned by backgroundDC
    HGDIOBJ memoryOriginalBrush;   // selected back before backgroundBrush is deleted
    SIZE imageSize;  // size of the memory DC's bitmap, the client size at creation
};
