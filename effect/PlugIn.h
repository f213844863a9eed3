// The effect instance: parameters, band edges, the filter in force, block processing,
// saved state, the panel and the design workspace.
#pragma once

#include "FilterDesign.h"
#include "FilterHandOver.h"
#include "HostInterface.h"
#include "PinBuffer.h"
#include "SignalPrimitives.h"

#include <cstdint>

class DlgMorv;

enum ParameterId : int {
    PARAM_ANGLE = 1,
    PARAM_BYPASS = 3,
    PARAM_CENTRAL_FREQ = 5,
    PARAM_Q_FACTOR = 6,
    PARAM_CURRENT_VALUE = 7,
    PARAM_HIDDEN_VALUE = 8,
};

constexpr int PASS_THROUGH_DELAY = 59;
constexpr int EFFECT_NAME_FIELD = 12;
constexpr double DESIGN_DELAY_REPORTED = 59.0146;  // the "Delay (Sample)" line's number

class PlugIn final : public KYEffect {
public:
    PlugIn(HostCallback callback, uint32_t context, HWND parent);

    // Host-facing operations (slot numbers in HostInterface.h).
    void* ScalarDeletingDestructor(unsigned int flags) override;
    void GetName(char* name) override;
    void Start() override;
    int Process(PinBuffer** inputs, PinBuffer** outputs, int unused) override;
    void Stop() override;
    bool GetPinName(int index, int direction, char* name) override;
    void SetParameter(int id, void* value, int unused) override;
    int GetParameter(int id, void* value) override;
    int GetPinInfo(int unused, int direction, PinBuffer* pin) override;
    HWND GetWindowHandle() override;
    void SaveState() override;
    void LoadState() override;
    void OnInfoChanged(int value, int item) override;
    int StepParameter(int a, int b, int id, double* value) override;
    void RegisterParameters() override;

    // Clamp, store and announce one value; 1 when taken, 0 when equal to the stored value.
    int SetAngle(double degrees);
    int SetCentralFreq(double hertz);
    int SetQFactor(double q);

    // The panel follows the stored values: the marker moves to (centralFreq, angleDeg), then
    // the curve is rebuilt and the window repainted. Runs on the caller's thread.
    void ShowOnPanel();
    // What follows a changed angle, centre frequency or Q, from the host or from a drag:
    // ShowOnPanel, then Redesign.
    void ApplyEdit();

    void ComputeRange(double frequency, double q);
    int Redesign();
    // Gives the running filter the delay line it would hold had it run over the recent input;
    // it then follows the input again.
    void RePrimeFilter();
    uint8_t DesignAllPass(const TargetBand* target, double* coefficientsOut, uint8_t* validOut);
    uint8_t CheckPhase(const double* denominator);

private:
    ~PlugIn();
    void Construct();
    // Releases what the instance owns (the panel first); what was never made is skipped.
    void ReleaseOwned();
    void BuildTarget(TargetBand* target) const;
    // True when the design in force can be used: `unstable` 0 and `valid` nonzero.
    bool DesignUsable() const { return unstable == 0 && valid != 0; }
    // A usable design shows its angle and band edges; any other leaves the shown values at 0
    // and the identity coefficients in place.
    void ShowDesign(bool usable);

public:
    double angleRad;
    double angleDeg;
    double rangeLow;
    double rangeHigh;
    uint8_t bypass;
    double shownLow;
    double shownHigh;
    double shownAngle;
    double* coefficients;  // FILTER_COEFFICIENT_COUNT values
    IirState* iirState;
    uint8_t started;
    uint8_t valid;
    uint8_t unstable;
    double* workBuffer;
    int workBufferLength;  // samples in workBuffer; 0 when none
    double sampleRate;
    double centralFreq;
    double qFactor;
    double hiddenValue;
    double history[PASS_THROUGH_DELAY];
    FilterHandOver handOver;  // the input of the last blocks, cleared by Start
    uint8_t filterBehind;  // 1 when input took the pass-through since the running filter last ran
    DlgMorv* panel;

    // Phase-test workspace.
    double numeratorTime[PHASE_FFT_POINTS];
    double numeratorSpectrum[PHASE_FFT_POINTS + 2];
    double denominatorTime[PHASE_FFT_POINTS];
    double denominatorSpectrum[PHASE_FFT_POINTS + 2];
    Complex64 responseBins[PHASE_BINS];
    Complex64 denominatorBins[PHASE_BINS];

    // Design workspace.
    double singularValues[240];
    double* lsWork;  // lsWorkSize doubles, sized once at construction
    int lsWorkSize;
    double eigWork[120];
    double balanceScale[FILTER_ORDER];
    double lsRhs[DESIGN_MAX_GRID_POINTS];
    double gridOmega[DESIGN_MAX_GRID_POINTS];
    uint16_t gridCount[3];
    double gridPhase[DESIGN_MAX_GRID_POINTS];
    double gridBeta[DESIGN_MAX_GRID_POINTS];
    double eigReal[FILTER_ORDER];
    double eigImag[FILTER_ORDER];
    double lsMatrix[DESIGN_MAX_GRID_POINTS * FILTER_ORDER];
    double companion[FILTER_ORDER * FILTER_ORDER];

    RealFftSpec* fftSpec;
};
