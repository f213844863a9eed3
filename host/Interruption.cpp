#include "Interruption.h"

#include <windows.h>

namespace host {

namespace {

volatile LONG asked = 0;
HANDLE handled = nullptr;  // set when the program has cleaned up

BOOL WINAPI OnControl(DWORD event)
{
    InterlockedExchange(&asked, 1);
    // After a close, logoff or shutdown event the system ends the process as soon as the
    // handler returns: wait for the clean-up, a few seconds at most.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(handled, 4000);
    return TRUE;
}

}  // namespace

void WatchForInterruption()
{
    if (!handled)
        handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnControl, TRUE);
}

bool Interrupted()
{
    return InterlockedCompareExchange(&asked, 0, 0) != 0;
}

void InterruptionHandled()
{
    if (handled)
        SetEvent(handled);
}

}  // namespace host
