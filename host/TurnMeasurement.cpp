#include "TurnMeasurement.h"

#include "PanelWindow.h"

#include <cmath>
#include <cstdio>
#include <complex>
#include <vector>

namespace host {

namespace {

// Long enough for the impulse response of a usable design to die away far below the
// precision of the measurement.
constexpr size_t IMPULSE_SAMPLES = 1 << 17;
// The filter's output does not depend on how its input is cut into blocks, so the measurement
// takes blocks of its own length, which keeps it quick whatever the run's.
constexpr int MEASUREMENT_BLOCK = 4096;
constexpr double PI = 3.14159265358979323846;

// The impulse response's transform at `omega` radians a sample.
std::complex<double> Transform(const std::vector<double>& response, double omega)
{
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < response.size(); ++n)
        if (response[n] != 0.0)
            sum += response[n] * std::polar(1.0, -omega * static_cast<double>(n));
    return sum;
}

}  // namespace

MeasuredTurn MeasureTurnAtCentre(EffectModule& module, const HostRecorder::Settings& settings,
                                 const InstancePlan& plan, std::FILE* trace)
{
    MeasuredTurn turn;
    InstancePlan delayPlan = plan;
    delayPlan.parameters.push_back({kParamBypass, 1.0});
    HostRecorder::Settings measuring = settings;
    measuring.blockSize = MEASUREMENT_BLOCK;
    HostedEffect filtered(module, measuring), delayed(module, measuring);
    if (!filtered.Effect() || !delayed.Effect())
        return turn;
    PrepareInstance(filtered, plan, nullptr);
    PrepareInstance(delayed, delayPlan, nullptr);
    turn.frequency = filtered.GetDouble(kParamCentralFreq);
    turn.angle = filtered.GetDouble(kParamAngle);

    std::vector<double> impulse(IMPULSE_SAMPLES, 0.0);
    impulse[0] = 1.0;
    const std::string before = filtered.GetText(kParamCurrentValue);
    const std::vector<double> response = filtered.Run(impulse);
    const std::vector<double> delay = delayed.Run(impulse);
    PumpMessages();  // the panels' windows belong to this thread
    if (trace)
        std::fprintf(trace,
                     "measurement: two more instances, set up the same way, the second with Bypass on; each given "
                     "Start, an impulse of %zu samples in blocks of %d, and Stop\n",
                     IMPULSE_SAMPLES, MEASUREMENT_BLOCK);
    // A filter that blows up passes the rest of the impulse through: nothing to measure.
    turn.blewUp = filtered.GetText(kParamCurrentValue) != before;
    if (turn.blewUp)
        return turn;

    const double omega = 2.0 * PI * turn.frequency / settings.sampleRate;
    const std::complex<double> ratio = Transform(response, omega) / Transform(delay, omega);
    turn.blewUp = !std::isfinite(ratio.real()) || !std::isfinite(ratio.imag());
    if (turn.blewUp)
        return turn;
    // Angle is a lag: inside the band the effect's phase is the delay's less the Angle.
    turn.degrees = -std::arg(ratio) * 180.0 / PI;
    turn.measured = true;
    return turn;
}

bool TurnIsNegligible(const MeasuredTurn& turn)
{
    return turn.measured && turn.angle != 0.0 && std::fabs(turn.degrees) < 0.01 * std::fabs(turn.angle);
}

}  // namespace host
