/*
 * Creates a popup window, composes its client image off screen and turns its messages into virtual
 * handler calls. The constructor registers the class and creates the window; WM_CREATE arrives
 * inside CreateWindowExA and runs OnCreate, which ties the object to the window, fits it to the
 * background bitmap and builds the memory DC. From then on WndProc finds the object through the
 * window's user data. Painting only copies from the memory DC, so a change is drawn there first
 * and shown by Repaint.
 */
#include "BaseWnd.h"

#include "ModuleFloatEnvironment.h"
#include "ModuleResources.h"

#include <cstdint>

namespace {

const char WINDOW_CLASS_NAME[] = "KY_MYBASEWND";

constexpr DWORD WINDOW_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// LOWORD is unsigned; the cast to short restores the sign, so 0xFFFB is read as -5, not 65531,
// when a captured mouse is left of the client area.
int SignedLow(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int SignedHigh(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

void RaiseToTop(HWND window)
{
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Before a button press: take the focus and come to the top, unless the window has the focus
// already or is disabled.
void TakeFocus(HWND window)
{
    if (GetFocus() != window && IsWindowEnabled(window)) {
        SetFocus(window);
        RaiseToTop(window);
    }
}

}  // namespace

int BaseWnd::windowCount = 0;

BaseWnd::BaseWnd(HWND parentWindow, RECT rect)
    : hwnd(nullptr),
      parent(parentWindow),
      memoryDC(nullptr),
      backgroundDC(nullptr),
      backgroundColour(0),
      backgroundBrush(nullptr),
      bitmapId(IDB_PANEL),
      memoryOriginalBrush(nullptr),
      imageSize{0, 0}
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK. The background brush stays
    // null, so the system erases nothing before a paint.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = &BaseWnd::WndProc;
    windowClass.hInstance = moduleHandle;
    windowClass.hIcon = LoadIconA(moduleHandle, MAKEINTRESOURCEA(IDI_PANEL));
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = WINDOW_CLASS_NAME;
    bool classAvailable = RegisterClassExA(&windowClass) != 0;
    if (!classAvailable) {
        // Registered already, by another live window.
        WNDCLASSA existing;
        classAvailable = GetClassInfoA(moduleHandle, WINDOW_CLASS_NAME, &existing) != 0;
    }

    ++windowCount;  // every object counts itself, also one without a window
    if (!classAvailable)
        return;

    // WM_CREATE and the first WM_SIZE are handled during this call, while the object is still a
    // BaseWnd: they reach the handlers of this class, not a derived class's overrides.
    HWND created = CreateWindowExA(0, WINDOW_CLASS_NAME, nullptr, WINDOW_STYLE, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                                   moduleHandle, this);
    hwnd = created;
    if (hwnd)
        UpdateWindow(hwnd);
}

BaseWnd::~BaseWnd()
{
    // The derived part is gone by now, so messages sent by DestroyWindow also reach only this
    // class's handlers. Windows lets only the thread that created the window destroy it.
    ReleaseImage();
    if (hwnd)
        DestroyWindow(hwnd);
    --windowCount;
    hwnd = nullptr;
    // A class cannot be unregistered while a window of it exists, so this comes after
    // DestroyWindow.
    if (windowCount == 0)
        UnregisterClassA(WINDOW_CLASS_NAME, moduleHandle);
}

void BaseWnd::ReleaseImage()
{
    // The brush goes before its DC: it must be deselected before it can be deleted, and that needs
    // memoryDC alive. memoryOriginalBrush is set only when there is no background bitmap.
    if (backgroundBrush) {
        if (memoryOriginalBrush) {
            SelectObject(memoryDC, memoryOriginalBrush);
            memoryOriginalBrush = nullptr;
        }
        DeleteObject(backgroundBrush);
        backgroundBrush = nullptr;
    }
    ReleaseBitmapDC(memoryDC, memoryBitmap);
    ReleaseBitmapDC(backgroundDC, backgroundBitmap);
}

LRESULT CALLBACK BaseWnd::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ModuleFloatEnvironment environment;
    BaseWnd* self;
    // The user data is not stored yet at WM_CREATE, so the object comes from the last argument of
    // CreateWindowExA. Later the pointer fits a LONG because GWL_USERDATA exists only in 32-bit
    // builds.
    if (message == WM_CREATE)
        self = static_cast<BaseWnd*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    else
        self = reinterpret_cast<BaseWnd*>(static_cast<intptr_t>(GetWindowLongA(window, GWL_USERDATA)));
    // Messages sent before WM_CREATE, such as WM_NCCREATE, and those after the detachment at
    // WM_NCDESTROY have no object.
    if (!self)
        return DefWindowProcA(window, message, wParam, lParam);

    if (message >= WM_APP)
        return self->OnUserMessage(window, message, wParam, lParam);

    // A case that breaks still gets the default processing after its handler; a case that returns
    // replaces it.
    switch (message) {
    case WM_CREATE:
        self->OnCreate(window);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint runs even when nothing is drawn, because it validates the update region;
        // otherwise WM_PAINT would keep coming.
        HDC dc = BeginPaint(window, &paint);
        if (self->hwnd)
            self->OnPaint(dc, paint);
        EndPaint(window, &paint);
        break;
    }
    case WM_SIZE:
        self->OnSize(LOWORD(lParam), HIWORD(lParam), wParam);
        break;
    case WM_LBUTTONDOWN:
        TakeFocus(self->hwnd);
        self->OnLButtonDown(SignedLow(lParam), SignedHigh(lParam), wParam);
        break;
    case WM_LBUTTONUP:
        self->OnLButtonUp(SignedLow(lParam), SignedHigh(lParam), wParam);
        break;
    case WM_LBUTTONDBLCLK:
        self->OnLButtonDblClk(SignedLow(lParam), SignedHigh(lParam), wParam);
        break;
    case WM_RBUTTONDOWN:
        TakeFocus(self->hwnd);
        self->OnRButtonDown(SignedLow(lParam), SignedHigh(lParam), wParam);
        break;
    case WM_RBUTTONUP:
        self->OnRButtonUp(SignedLow(lParam), SignedHigh(lParam), wParam);
        break;
    case WM_MOUSEMOVE:
        self->OnMouseMove(SignedLow(lParam), SignedHigh(lParam), wParam);
        break;
    case WM_MOUSEWHEEL: {
        POINT position = {SignedLow(lParam), SignedHigh(lParam)};  // screen coordinates
        ScreenToClient(self->hwnd, &position);
        self->OnMouseWheel(position.x, position.y, wParam);
        break;
    }
    case WM_NCLBUTTONDBLCLK:
        self->OnNcLButtonDblClk(wParam, lParam);
        break;
    case WM_NCLBUTTONDOWN:
        self->OnNcLButtonDown(wParam, lParam);
        break;
    // Windows sends this message and WM_MOUSEHOVER only after a TrackMouseEvent request, which a
    // derived class has to make.
    case WM_MOUSELEAVE:
        self->OnMouseLeave();
        break;
    case WM_KILLFOCUS:
        self->OnKillFocus();
        break;
    case WM_SETFOCUS:
        RaiseToTop(self->hwnd);
        self->OnSetFocus();
        break;
    case WM_MOUSEHOVER:
        self->OnMouseHover(SignedLow(lParam), SignedHigh(lParam));
        break;
    case WM_KEYDOWN:
        return self->OnKeyDown(wParam, lParam);
    case WM_KEYUP:
        return self->OnKeyUp(wParam, lParam);
    case WM_COMMAND:
        self->OnCommand(wParam, lParam);
        break;
    case WM_TIMER:
        self->OnTimer(wParam, lParam);
        break;
    case WM_CLOSE:
        if (self->OnClose() == 0)
            return 0;
        break;
    case WM_SHOWWINDOW:
        self->OnShowWindow(wParam);
        break;
    case WM_NOTIFY:
        self->OnNotify(wParam, lParam);
        break;
    case WM_GETDLGCODE:
        // Asks a dialog's keyboard handling to leave Tab, Enter and the arrow keys to this window.
        return DLGC_WANTALLKEYS;
    case WM_NCDESTROY:
        // The window is gone (closed by the user, or by the destructor): detach, so that
        // nothing uses the dead handle and the destructor does not destroy it again.
        SetWindowLongA(window, GWL_USERDATA, 0);
        if (self->hwnd == window)
            self->hwnd = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void BaseWnd::OnCreate(HWND window)
{
    // CreateWindowExA has not returned yet, so hwnd and the user data are set here first: the
    // SetWindowPos below sends messages that need both.
    hwnd = window;
    SetWindowLongA(window, GWL_USERDATA, static_cast<LONG>(reinterpret_cast<intptr_t>(this)));
    backgroundBrush = CreateSolidBrush(backgroundColour);

    if (bitmapId != 0) {
        // Size the client area to the background bitmap, whatever the caption and border take.
        HBITMAP bitmap = LoadBitmapA(moduleHandle, MAKEINTRESOURCEA(bitmapId));
        if (bitmap) {
            BITMAP info = {};
            GetObjectA(bitmap, sizeof(info), &info);
            if (info.bmWidth > 0 && info.bmHeight > 0) {
                RECT windowRect;
                RECT clientRect;
                GetWindowRect(window, &windowRect);
                GetClientRect(window, &clientRect);
                // The frame is the window size less the client size. With a 400-pixel picture, a
                // window 306 wide and a client area 300 wide, the new width is 400 + 306 - 300 =
                // 406.
                const int width = info.bmWidth + (windowRect.right - windowRect.left) - clientRect.right;
                const int height = info.bmHeight + (windowRect.bottom - windowRect.top) - clientRect.bottom;
                SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
            }
            // This copy only gave the size; BuildImage loads the one that backgroundDC keeps.
            DeleteObject(bitmap);
        }
    }

    // The image takes the client size of this moment, so the resizing must come first, and Refresh
    // needs the DCs made here.
    BuildImage(window);
    Refresh(TRUE);
}

void BaseWnd::BuildImage(HWND window)
{
    HDC windowDC = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    imageSize.cx = client.right;
    imageSize.cy = client.bottom;

    // The window's DC is the reference because a new memory DC holds a monochrome bitmap, and a
    // bitmap compatible with that would have no colours.
    memoryDC = CreateBitmapDC(windowDC, client.right, client.bottom, memoryBitmap);
    if (bitmapId != 0) {
        backgroundDC = CreateBitmapDC(windowDC, LoadBitmapA(moduleHandle, MAKEINTRESOURCEA(bitmapId)),
                                      backgroundBitmap);
    } else {
        memoryOriginalBrush = SelectObject(memoryDC, backgroundBrush);
        FillRect(memoryDC, &client, backgroundBrush);
    }
    SetBkMode(memoryDC, TRANSPARENT);
    ReleaseDC(window, windowDC);
}

void BaseWnd::Refresh(BOOL redraw)
{
    // Once the window is gone, the size kept from BuildImage still lets the image be redrawn.
    RECT client = {0, 0, imageSize.cx, imageSize.cy};
    if (hwnd)
        GetClientRect(hwnd, &client);
    // Either branch covers everything drawn on the memory DC so far. A caller that passes FALSE
    // can draw on top before a single Repaint.
    if (bitmapId != 0 && backgroundDC)
        BitBlt(memoryDC, 0, 0, client.right, client.bottom, backgroundDC, 0, 0, SRCCOPY);
    else
        FillRect(memoryDC, &client, backgroundBrush);
    if (redraw)
        Repaint(nullptr);
}

void BaseWnd::Repaint(const RECT* area)
{
    if (!hwnd)
        return;
    InvalidateRect(hwnd, area, FALSE);
    // Sends WM_PAINT at once instead of leaving it until the message queue is empty.
    UpdateWindow(hwnd);
}

void BaseWnd::OnPaint(HDC dc, PAINTSTRUCT paint)
{
    const RECT& r = paint.rcPaint;
    // Both DCs start at the client origin, so the same coordinates serve for source and target.
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memoryDC, r.left, r.top, SRCCOPY);
}

void BaseWnd::OnSize(int, int, WPARAM) {}
void BaseWnd::OnLButtonDown(int, int, WPARAM) {}
void BaseWnd::OnLButtonUp(int, int, WPARAM) {}
void BaseWnd::OnLButtonDblClk(int, int, WPARAM) {}
void BaseWnd::OnRButtonDown(int, int, WPARAM) {}
void BaseWnd::OnRButtonUp(int, int, WPARAM) {}
void BaseWnd::OnMouseMove(int, int, WPARAM) {}
void BaseWnd::OnMouseWheel(int, int, WPARAM) {}
void BaseWnd::OnNcLButtonDblClk(WPARAM, LPARAM) {}
void BaseWnd::OnNcLButtonDown(WPARAM, LPARAM) {}
void BaseWnd::OnMouseLeave() {}
void BaseWnd::OnKillFocus() {}
void BaseWnd::OnSetFocus() {}
// WndProc has no case for it; removing it would shift the slots of the later handlers.
void BaseWnd::Reserved15(int) {}
void BaseWnd::OnMouseHover(int, int) {}
LRESULT BaseWnd::OnKeyDown(WPARAM, LPARAM) { return 0; }
LRESULT BaseWnd::OnKeyUp(WPARAM, LPARAM) { return 0; }
void BaseWnd::OnCommand(WPARAM, LPARAM) {}
void BaseWnd::OnTimer(WPARAM, LPARAM) {}
LRESULT BaseWnd::OnUserMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
int BaseWnd::OnClose() { return 1; }
void BaseWnd::OnShowWindow(WPARAM) {}
void BaseWnd::OnNotify(WPARAM, LPARAM) {}
