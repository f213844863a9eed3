// One drag step of the panel: a mouse move with the marker held, which runs the two setters,
// the curve redraw, the repaint and a full redesign.
#include "DlgMorv.h"
#include "PlugIn.h"
#include "PointSet.h"

#include <benchmark/benchmark.h>

namespace {

int __cdecl BenchHost(KYEffect*, int code, int a, intptr_t)
{
    return code == HOST_GET_INFO && a == INFO_SAMPLE_RATE ? 48000 : 0;
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

void BM_DragStep(benchmark::State& state)
{
    PlugIn* effect = new PlugIn(&BenchHost, 0, nullptr);
    const HWND panel = effect->GetWindowHandle();
    ShowWindow(panel, SW_SHOWNOACTIVATE);  // a shown panel repaints for real
    PumpMessages();
    const PlotPoint& marker = effect->panel->points->items[0];
    const int x = marker.px, y = marker.py;
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    int step = 0;
    for (auto _ : state) {
        // Back and forth over a few pixels, so every step changes both values.
        const int offset = (step++ & 1) ? 12 : 0;
        SendMessageA(panel, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + offset, y + offset / 2));
    }
    SendMessageA(panel, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    state.counters["valid"] = effect->valid;
    effect->ScalarDeletingDestructor(1);
    PumpMessages();
}

BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
