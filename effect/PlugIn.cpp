#include "PlugIn.h"

#include "DlgMorv.h"
#include "ModuleFloatEnvironment.h"

#include <cstring>
#include <new>

void SetIdentityCoefficients(double* coefficients)
{
    for (int i = 0; i < FILTER_COEFFICIENT_COUNT; ++i)
        coefficients[i] = 0.0;
    coefficients[0] = 1.0;
    coefficients[FILTER_ORDER + 1] = 1.0;
}

// Built by LoadEffect on the host's calling thread, which becomes the panel window's thread,
// in the module's floating-point environment. Asks the host for the sample rate, designs the
// first filter and creates the panel; allocates the instance's arrays, its filter and FFT
// set-ups and the panel.
PlugIn::PlugIn(HostCallback callback, uint32_t context, HWND parent)
    : KYEffect(callback, context, parent),
      bypass(0),
      shownLow(0.0),
      shownHigh(0.0),
      shownAngle(0.0),
      coefficients(nullptr),
      iirState(nullptr),
      started(0),
      valid(0),
      unstable(0),
      workBuffer(nullptr),
      workBufferLength(0),
      panel(nullptr),
      lsWork(nullptr),
      lsWorkSize(0),
      fftSpec(nullptr)
{
    ModuleFloatEnvironment environment;
    try {
        Construct();
    } catch (...) {
        ReleaseOwned();
        throw;
    }
}

// The constructor's steps. What they have allocated when one raises is released by the
// constructor before the exception goes on to LoadEffect.
void PlugIn::Construct()
{
    sampleRate = static_cast<double>(hostCallback(this, HOST_GET_INFO, INFO_SAMPLE_RATE, 1));

    angleRad = HALF_PI;
    angleDeg = 90.0;
    centralFreq = 1000.0;
    qFactor = 1.0;
    hiddenValue = 0.0;
    rangeLow = 0.0;
    rangeHigh = 0.0;
    std::memset(history, 0, sizeof history);
    handOver.Clear();
    filterBehind = 0;

    RealFftCreate(&fftSpec, PHASE_FFT_ORDER, 2, 0);
    ComputeRange(centralFreq, qFactor);
    shownAngle = HALF_PI;
    shownLow = rangeLow;
    shownHigh = rangeHigh;

    TargetBand target[3];
    BuildTarget(target);
    coefficients = new double[FILTER_COEFFICIENT_COUNT]();
    lsWorkSize = LeastSquaresWorkspaceSize();
    lsWork = new double[lsWorkSize]();

    unstable = DesignAllPass(target, coefficients, &valid);
    const bool usable = DesignUsable();
    if (usable)
        PrintMessage("Delay (Sample): %f", DESIGN_DELAY_REPORTED);
    ShowDesign(usable);
    IirCreate(&iirState, coefficients, FILTER_ORDER, nullptr);

    hostCallback(this, HOST_PARAMETER_CHANGED, PARAM_CURRENT_VALUE, 0);
    hostCallback(this, HOST_PARAMETER_CHANGED, PARAM_ANGLE, 0);
    hostCallback(this, HOST_PARAMETER_CHANGED, PARAM_BYPASS, 0);

    constexpr RECT PANEL_RECT = {0, 0, 513, 200};
    panel = new DlgMorv(this, parentWindow, PANEL_RECT);
}

PlugIn::~PlugIn()
{
    ReleaseOwned();
}

void PlugIn::ReleaseOwned()
{
    if (panel) {
        delete panel;
        panel = nullptr;
    }
    delete[] workBuffer;
    workBuffer = nullptr;
    delete[] coefficients;
    coefficients = nullptr;
    if (iirState)
        IirDestroy(iirState);
    iirState = nullptr;
    if (fftSpec)
        RealFftDestroy(fftSpec);
    fftSpec = nullptr;
    delete[] lsWork;
    lsWork = nullptr;
}

// Slot 0. The host deletes the instance (UnLoadEffect), on its own thread: the panel first,
// then everything else the instance owns; flags bit 0 frees the instance's memory. Runs in the
// module's floating-point environment, as the window and GDI+ shut down.
void* PlugIn::ScalarDeletingDestructor(unsigned int flags)
{
    ModuleFloatEnvironment environment;
    this->~PlugIn();
    if (flags & 1)
        ::operator delete(this);
    return this;
}

// Slot 1. The host asks for the effect's name, on its own thread: "Morv" as a 12-byte field,
// padded with NULs. Allocates nothing.
void PlugIn::GetName(char* name)
{
    std::memset(name, 0, EFFECT_NAME_FIELD);
    std::memcpy(name, "Morv", 4);
}

// Slot 13. The host asks for the panel's window to show it, on its own thread; null when the
// window could not be made. Allocates nothing.
HWND PlugIn::GetWindowHandle()
{
    return panel ? panel->hwnd : nullptr;
}

// Slot 19. The host tells of a changed setting, on its own thread. Only the sample rate is
// taken; the band edges and the design follow it when next computed. Allocates nothing.
void PlugIn::OnInfoChanged(int value, int item)
{
    if (item == INFO_SAMPLE_RATE)
        sampleRate = static_cast<double>(value);
}
