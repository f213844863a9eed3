// The window base: class registration, the message-to-handler dispatch, the client size, and
// a window that the user closes.
#include "BaseWnd.h"
#include "ModuleResources.h"
#include "PanelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

const RECT PANEL_RECT = {100, 50, 613, 250};

struct Call {
    int slot;
    intptr_t args[4];
    bool operator==(const Call& other) const
    {
        return slot == other.slot && args[0] == other.args[0] && args[1] == other.args[1] &&
               args[2] == other.args[2] && args[3] == other.args[3];
    }
};

void PrintTo(const Call& call, std::ostream* out)
{
    *out << "slot " << call.slot << " (" << call.args[0] << ", " << call.args[1] << ", " << call.args[2] << ", "
         << call.args[3] << ")";
}

// Records every handler call with its decoded arguments.
class RecordingWnd final : public BaseWnd {
public:
    RecordingWnd() : BaseWnd(nullptr, PANEL_RECT) {}

    std::vector<Call> calls;
    LRESULT keyResult = 0;
    LRESULT userResult = 0;
    int closeResult = 1;

    void OnPaint(HDC, PAINTSTRUCT paint) override
    {
        Note(1, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom);
    }
    void OnSize(int width, int height, WPARAM type) override { Note(2, width, height, type); }
    void OnLButtonDown(int x, int y, WPARAM keys) override { Note(3, x, y, keys); }
    void OnLButtonUp(int x, int y, WPARAM keys) override { Note(4, x, y, keys); }
    void OnLButtonDblClk(int x, int y, WPARAM keys) override { Note(5, x, y, keys); }
    void OnRButtonDown(int x, int y, WPARAM keys) override { Note(6, x, y, keys); }
    void OnRButtonUp(int x, int y, WPARAM keys) override { Note(7, x, y, keys); }
    void OnMouseMove(int x, int y, WPARAM keys) override { Note(8, x, y, keys); }
    void OnMouseWheel(int x, int y, WPARAM wParam) override { Note(9, x, y, wParam); }
    void OnNcLButtonDblClk(WPARAM wParam, LPARAM lParam) override { Note(10, wParam, lParam); }
    void OnNcLButtonDown(WPARAM wParam, LPARAM lParam) override { Note(11, wParam, lParam); }
    void OnMouseLeave() override { Note(12); }
    void OnKillFocus() override { Note(13); }
    void OnSetFocus() override { Note(14); }
    void Reserved15(int value) override { Note(15, value); }
    void OnMouseHover(int x, int y) override { Note(16, x, y); }
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam) override
    {
        Note(17, wParam, lParam);
        return keyResult;
    }
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam) override
    {
        Note(18, wParam, lParam);
        return keyResult;
    }
    void OnCommand(WPARAM wParam, LPARAM lParam) override { Note(19, wParam, lParam); }
    void OnTimer(WPARAM wParam, LPARAM lParam) override { Note(20, wParam, lParam); }
    LRESULT OnUserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Note(21, reinterpret_cast<intptr_t>(window), message, wParam, lParam);
        return userResult;
    }
    int OnClose() override
    {
        Note(22);
        return closeResult;
    }
    void OnShowWindow(WPARAM shown) override { Note(23, shown); }
    void OnNotify(WPARAM wParam, LPARAM lParam) override { Note(24, wParam, lParam); }

private:
    void Note(int slot, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0, intptr_t d = 0)
    {
        calls.push_back({slot, {a, b, c, d}});
    }
};

class WindowBase : public ::testing::Test {
protected:
    void SetUp() override { UseProgramResources(); }
    void TearDown() override { EXPECT_EQ(0, BaseWnd::windowCount); }
};

bool ClassRegistered()
{
    return PanelClassRegistered(GetModuleHandleA(nullptr));
}

constexpr LRESULT KEY_RESULT = 0x5A5A;
constexpr LRESULT USER_RESULT = 0x1234567;

struct DispatchCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<Call> expected;  // the handler calls; the window handle stands in for -1
    bool checkResult;
    LRESULT result;
};

TEST_F(WindowBase, EachMessageReachesItsHandlerWithDecodedArguments)
{
    RecordingWnd wnd;
    ASSERT_NE(nullptr, wnd.hwnd);
    wnd.keyResult = KEY_RESULT;
    wnd.userResult = USER_RESULT;
    SetFocus(wnd.hwnd);  // the focus step then adds nothing
    ASSERT_EQ(wnd.hwnd, GetFocus());

    NMHDR notice = {wnd.hwnd, 7, 0};
    const LPARAM noticeAddress = reinterpret_cast<LPARAM>(&notice);
    const UINT registered = RegisterWindowMessageA("MorvToolkitTestMessage");
    ASSERT_GE(registered, 0xC000u);
    const intptr_t self = -1;

    const std::vector<DispatchCase> cases = {
        {"WM_SIZE width from an unsigned low word", WM_SIZE, SIZE_RESTORED, MAKELPARAM(0xFFFF, 7),
         {{2, {0xFFFF, 7, SIZE_RESTORED, 0}}}, false, 0},
        {"WM_LBUTTONDOWN signed -1 and -32768", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0xFFFF, 0x8000),
         {{3, {-1, -32768, MK_LBUTTON, 0}}}, false, 0},
        {"WM_LBUTTONUP", WM_LBUTTONUP, 0, MAKELPARAM(12, 34), {{4, {12, 34, 0, 0}}}, false, 0},
        {"WM_LBUTTONDBLCLK", WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 6),
         {{5, {5, 6, MK_LBUTTON | MK_SHIFT, 0}}}, false, 0},
        {"WM_RBUTTONDOWN", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(0xFFFE, 3), {{6, {-2, 3, MK_RBUTTON, 0}}}, false, 0},
        {"WM_RBUTTONUP", WM_RBUTTONUP, 0, MAKELPARAM(7, 8), {{7, {7, 8, 0, 0}}}, false, 0},
        {"WM_MOUSEMOVE", WM_MOUSEMOVE, MK_CONTROL, MAKELPARAM(100, 0xFFFF), {{8, {100, -1, MK_CONTROL, 0}}}, false, 0},
        {"WM_NCLBUTTONDBLCLK", WM_NCLBUTTONDBLCLK, HTNOWHERE, 0x00050006, {{10, {HTNOWHERE, 0x00050006, 0, 0}}},
         false, 0},
        {"WM_NCLBUTTONDOWN", WM_NCLBUTTONDOWN, HTNOWHERE, 0x00070008, {{11, {HTNOWHERE, 0x00070008, 0, 0}}}, false,
         0},
        {"WM_MOUSELEAVE", WM_MOUSELEAVE, 0, 0, {{12, {0, 0, 0, 0}}}, false, 0},
        {"WM_KILLFOCUS", WM_KILLFOCUS, 0, 0, {{13, {0, 0, 0, 0}}}, false, 0},
        {"WM_SETFOCUS", WM_SETFOCUS, 0, 0, {{14, {0, 0, 0, 0}}}, false, 0},
        {"WM_MOUSEHOVER", WM_MOUSEHOVER, 0, MAKELPARAM(0xFFFF, 9), {{16, {-1, 9, 0, 0}}}, false, 0},
        {"WM_KEYDOWN returns the handler's result", WM_KEYDOWN, VK_SPACE, 0x00390001,
         {{17, {VK_SPACE, 0x00390001, 0, 0}}}, true, KEY_RESULT},
        {"WM_KEYUP returns the handler's result", WM_KEYUP, VK_F10, static_cast<LPARAM>(0xC0440001),
         {{18, {VK_F10, static_cast<LPARAM>(0xC0440001), 0, 0}}}, true, KEY_RESULT},
        {"WM_COMMAND", WM_COMMAND, 0x00010002, 0, {{19, {0x00010002, 0, 0, 0}}}, false, 0},
        {"WM_TIMER", WM_TIMER, 42, 0, {{20, {42, 0, 0, 0}}}, false, 0},
        {"WM_SHOWWINDOW", WM_SHOWWINDOW, TRUE, 0, {{23, {TRUE, 0, 0, 0}}}, false, 0},
        {"WM_NOTIFY", WM_NOTIFY, 5, noticeAddress, {{24, {5, noticeAddress, 0, 0}}}, false, 0},
        {"WM_GETDLGCODE answers at once", WM_GETDLGCODE, 0, 0, {}, true, DLGC_WANTALLKEYS},
        {"WM_APP", WM_APP, 1, 2, {{21, {self, WM_APP, 1, 2}}}, true, USER_RESULT},
        {"the unstable warning", WM_APP + 200, 1, 0, {{21, {self, WM_APP + 200, 1, 0}}}, true, USER_RESULT},
        {"last before registered messages", 0xBFFF, 3, 4, {{21, {self, 0xBFFF, 3, 4}}}, true, USER_RESULT},
        {"a registered message", registered, 5, 6, {{21, {self, static_cast<intptr_t>(registered), 5, 6}}}, true,
         USER_RESULT},
        {"0xFFFF", 0xFFFF, 7, 8, {{21, {self, 0xFFFF, 7, 8}}}, true, USER_RESULT},
        {"WM_USER reaches no handler", WM_USER + 5, 1, 2, {}, true, 0},
        {"WM_NULL reaches no handler", WM_NULL, 0, 0, {}, true, 0},
    };

    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        wnd.calls.clear();
        const LRESULT result = SendMessageA(wnd.hwnd, c.message, c.wParam, c.lParam);
        std::vector<Call> expected = c.expected;
        for (Call& call : expected)
            if (call.slot == 21)
                call.args[0] = reinterpret_cast<intptr_t>(wnd.hwnd);
        EXPECT_EQ(expected, wnd.calls);
        if (c.checkResult) {
            EXPECT_EQ(c.result, result);
        }
    }
}

TEST_F(WindowBase, DefaultKeyAndUserHandlersAnswerZero)
{
    BaseWnd wnd(nullptr, PANEL_RECT);
    EXPECT_EQ(0, SendMessageA(wnd.hwnd, WM_KEYDOWN, VK_SPACE, 0x00390001));
    EXPECT_EQ(0, SendMessageA(wnd.hwnd, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001)));
    EXPECT_EQ(0, SendMessageA(wnd.hwnd, WM_APP + 200, 1, 0));
    EXPECT_EQ(0, SendMessageA(wnd.hwnd, RegisterWindowMessageA("MorvToolkitTestMessage"), 1, 0));
}

TEST_F(WindowBase, WheelPositionArrivesInClientCoordinates)
{
    RecordingWnd wnd;
    POINT origin = {0, 0};
    ClientToScreen(wnd.hwnd, &origin);
    ASSERT_GT(origin.x, PANEL_RECT.left);  // the border and caption lie before the client area

    const WPARAM wheel = MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-WHEEL_DELTA));
    SendMessageA(wnd.hwnd, WM_MOUSEWHEEL, wheel, MAKELPARAM(origin.x + 10, origin.y + 20));
    SendMessageA(wnd.hwnd, WM_MOUSEWHEEL, wheel, MAKELPARAM(origin.x - 30, origin.y - 40));
    const std::vector<Call> expected = {{9, {10, 20, static_cast<intptr_t>(wheel), 0}},
                                        {9, {-30, -40, static_cast<intptr_t>(wheel), 0}}};
    EXPECT_EQ(expected, wnd.calls);
}

TEST_F(WindowBase, ButtonPressTakesTheFocusOnlyWhenNeeded)
{
    RecordingWnd wnd;
    SetFocus(nullptr);
    ASSERT_NE(wnd.hwnd, GetFocus());

    SendMessageA(wnd.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2));
    EXPECT_EQ(wnd.hwnd, GetFocus());
    ASSERT_FALSE(wnd.calls.empty());
    // WM_SETFOCUS, sent by SetFocus, arrives before the handler runs.
    const auto setFocus = std::find_if(wnd.calls.begin(), wnd.calls.end(),
                                       [](const Call& call) { return call.slot == 14; });
    EXPECT_NE(wnd.calls.end(), setFocus);
    EXPECT_EQ(3, wnd.calls.back().slot);
    EXPECT_EQ(1, std::count_if(wnd.calls.begin(), wnd.calls.end(),
                               [](const Call& call) { return call.slot == 3; }));

    wnd.calls.clear();  // focused already: nothing but the handler
    SendMessageA(wnd.hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4));
    EXPECT_EQ((std::vector<Call>{{6, {3, 4, MK_RBUTTON, 0}}}), wnd.calls);

    SetFocus(nullptr);
    EnableWindow(wnd.hwnd, FALSE);
    wnd.calls.clear();  // disabled: no focus, the handler runs all the same
    SendMessageA(wnd.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    EXPECT_NE(wnd.hwnd, GetFocus());
    EXPECT_EQ((std::vector<Call>{{3, {5, 6, MK_LBUTTON, 0}}}), wnd.calls);
}

TEST_F(WindowBase, PaintGetsTheUpdateRectangleAndValidatesIt)
{
    RecordingWnd wnd;
    ShowWindow(wnd.hwnd, SW_SHOWNA);
    UpdateWindow(wnd.hwnd);
    wnd.calls.clear();

    const RECT damaged = {10, 20, 30, 40};
    InvalidateRect(wnd.hwnd, &damaged, FALSE);
    UpdateWindow(wnd.hwnd);
    EXPECT_EQ((std::vector<Call>{{1, {10, 20, 30, 40}}}), wnd.calls);
    EXPECT_FALSE(GetUpdateRect(wnd.hwnd, nullptr, FALSE));

    // With the object's handle cleared, the handler does not run, but the region is validated.
    HWND window = wnd.hwnd;
    wnd.hwnd = nullptr;
    wnd.calls.clear();
    InvalidateRect(window, &damaged, FALSE);
    UpdateWindow(window);
    EXPECT_TRUE(wnd.calls.empty());
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    wnd.hwnd = window;
}

TEST_F(WindowBase, CloseKeepsTheWindowWhenTheHandlerSaysZero)
{
    RecordingWnd wnd;
    wnd.closeResult = 0;
    EXPECT_EQ(0, SendMessageA(wnd.hwnd, WM_CLOSE, 0, 0));
    EXPECT_TRUE(IsWindow(wnd.hwnd));
    EXPECT_EQ((std::vector<Call>{{22, {0, 0, 0, 0}}}), wnd.calls);
}

TEST_F(WindowBase, ClosedByTheUserTheObjectLetsGoOfItsWindow)
{
    BaseWnd closed(nullptr, PANEL_RECT);
    HWND window = closed.hwnd;
    ASSERT_NE(nullptr, window);
    BaseWnd other(nullptr, PANEL_RECT);

    SendMessageA(window, WM_CLOSE, 0, 0);  // the default closes
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, closed.hwnd);
    EXPECT_EQ(2, BaseWnd::windowCount);

    // The image lives on, and so does the background that Refresh puts back.
    const COLORREF before = GetPixel(closed.memoryDC, 5, 5);
    SetPixel(closed.memoryDC, 5, 5, RGB(1, 2, 3));
    EXPECT_EQ(RGB(1, 2, 3), GetPixel(closed.memoryDC, 5, 5));
    closed.Refresh(TRUE);
    closed.Repaint(nullptr);
    if (HasPanelBitmap()) {
        EXPECT_EQ(before, GetPixel(closed.memoryDC, 5, 5));
    }
    EXPECT_TRUE(IsWindow(other.hwnd));
}

TEST_F(WindowBase, ObjectOutlivingItsClosedWindowDestroysNoOtherWindow)
{
    std::optional<BaseWnd> closed(std::in_place, nullptr, PANEL_RECT);
    SendMessageA(closed->hwnd, WM_CLOSE, 0, 0);
    BaseWnd later(nullptr, PANEL_RECT);
    closed.reset();
    EXPECT_TRUE(IsWindow(later.hwnd));
    EXPECT_EQ(1, BaseWnd::windowCount);
    EXPECT_TRUE(ClassRegistered());
}

TEST_F(WindowBase, ClassSharedByLiveObjectsAndUnregisteredWithTheLast)
{
    ASSERT_FALSE(ClassRegistered());
    std::optional<BaseWnd> first(std::in_place, nullptr, PANEL_RECT);
    std::optional<BaseWnd> second(std::in_place, nullptr, PANEL_RECT);
    EXPECT_NE(nullptr, first->hwnd);
    EXPECT_NE(nullptr, second->hwnd);
    EXPECT_EQ(2, BaseWnd::windowCount);

    HWND secondWindow = second->hwnd;
    first.reset();
    EXPECT_EQ(1, BaseWnd::windowCount);
    EXPECT_TRUE(ClassRegistered());
    EXPECT_TRUE(IsWindow(secondWindow));

    second.reset();
    EXPECT_EQ(0, BaseWnd::windowCount);
    EXPECT_FALSE(IsWindow(secondWindow));
    EXPECT_FALSE(ClassRegistered());

    BaseWnd third(nullptr, PANEL_RECT);
    EXPECT_NE(nullptr, third.hwnd);
    EXPECT_TRUE(ClassRegistered());
    EXPECT_EQ(1, BaseWnd::windowCount);
}

TEST_F(WindowBase, HiddenPopupOfTheClassWithItsStyle)
{
    BaseWnd wnd(nullptr, PANEL_RECT);
    char className[32] = {};
    GetClassNameA(wnd.hwnd, className, sizeof(className));
    EXPECT_STREQ("KY_MYBASEWND", className);
    EXPECT_EQ(0x000Bu, GetClassLongA(wnd.hwnd, GCL_STYLE));
    EXPECT_EQ(0u, GetClassLongA(wnd.hwnd, GCL_HBRBACKGROUND));
    const DWORD style = GetWindowLongA(wnd.hwnd, GWL_STYLE);
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              style & ~static_cast<DWORD>(WS_VISIBLE));
    EXPECT_FALSE(IsWindowVisible(wnd.hwnd));
    EXPECT_EQ(reinterpret_cast<LONG>(&wnd), GetWindowLongA(wnd.hwnd, GWL_USERDATA));
    RECT outer;
    GetWindowRect(wnd.hwnd, &outer);
    EXPECT_EQ(PANEL_RECT.left, outer.left);
    EXPECT_EQ(PANEL_RECT.top, outer.top);
}

TEST_F(WindowBase, ClientAreaTakesTheBackgroundBitmapSize)
{
    if (!HasPanelBitmap())
        GTEST_SKIP() << "bitmap resource " << IDB_PANEL << " is not linked into the program yet";
    // A first outer size far from the bitmap's, so that only the resize can give 513 x 200.
    BaseWnd wnd(nullptr, {40, 30, 240, 130});
    RECT client;
    GetClientRect(wnd.hwnd, &client);
    EXPECT_EQ(513, client.right);
    EXPECT_EQ(200, client.bottom);
    RECT outer;
    GetWindowRect(wnd.hwnd, &outer);
    EXPECT_GT(outer.bottom - outer.top, 200);  // caption and border on top
    EXPECT_GE(outer.right - outer.left, 513);
    EXPECT_EQ(40, outer.left);
    EXPECT_EQ(30, outer.top);

    // The memory DC holds the bitmap's picture.
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_PANEL));
    HDC bitmapDC = CreateCompatibleDC(wnd.memoryDC);
    HGDIOBJ original = SelectObject(bitmapDC, bitmap);
    const RECT whole = {0, 0, 513, 200};
    const Picture expected = Capture(bitmapDC, whole);
    SelectObject(bitmapDC, original);
    DeleteDC(bitmapDC);
    DeleteObject(bitmap);
    EXPECT_TRUE(expected == Capture(wnd.memoryDC, whole));
}

}  // namespace
