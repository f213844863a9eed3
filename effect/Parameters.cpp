// The five parameters the host sees and the hidden sixth: registration, set, get, step, and
// the three setters that clamp, store and announce angle, centre frequency and Q.
#include "DlgMorv.h"
#include "KYGraph.h"
#include "KYText.h"
#include "ModuleFloatEnvironment.h"
#include "PanelMessages.h"
#include "ParameterRecords.h"
#include "PlugIn.h"
#include "PointSet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double ANGLE_LIMIT = 180.0;
constexpr double FREQ_MIN = 10.0;
constexpr double FREQ_MAX = 20000.0;
constexpr double Q_MIN = 0.5;
constexpr double Q_MAX = 10.0;

void SetName(char* field, const char* name)
{
    std::strncpy(field, name, PARAM_NAME_FIELD - 1);
}

void FillDesc(ParamDesc& desc, const char* name, uint8_t flag, int32_t kind, int32_t size, int32_t id,
              void* control)
{
    std::memset(&desc, 0, sizeof desc);
    SetName(desc.name, name);
    desc.flag = flag;
    desc.valueKind = kind;
    desc.valueSize = size;
    desc.id = id;
    desc.control = control;
}

void FillRange(ParamRange& range, double maximum, double minimum)
{
    std::memset(&range, 0, sizeof range);
    range.controlKind = CONTROL_KIND_RANGE;
    range.recordSize = sizeof(ParamRange);
    range.rangeFlag = 1;
    range.maximum = maximum;
    range.minimum = minimum;
}

double ReadDouble(const void* value)
{
    double number;
    std::memcpy(&number, value, sizeof number);
    return number;
}

void WriteDouble(void* value, double number)
{
    std::memcpy(value, &number, sizeof number);
}

// The status text into a field of PARAM_TEXT_SIZE bytes. Band edges or an angle restored from
// a damaged state can format longer than the field; such a text is cut after its 511th
// character, so the field always ends with its zero byte. False for the warning text: no
// usable design is in force.
bool FormatStatus(char* text, double angleRad, double low, double high)
{
    char line[PARAM_TEXT_SIZE];
    const bool usable = !(low == 0.0 && high == 0.0);
    if (!usable) {
        std::memcpy(line, UNSTABLE_WARNING_TEXT, sizeof UNSTABLE_WARNING_TEXT);
    } else {
        const int length = std::snprintf(line, sizeof line, "Angle %.1f deg  -  Range [%.1f - %.1f] Hz",
                                         angleRad / PI * 180.0, low, high);
        if (length < 0)
            line[0] = '\0';
        line[sizeof line - 1] = '\0';
    }
    std::memcpy(text, line, std::strlen(line) + 1);
    return usable;
}

}  // namespace

// The host asks for the parameter list, at any time and any number of times: five
// HOST_ADD_PARAMETER requests, each record valid only while its request runs. Slot 25, host
// thread; allocates nothing.
void PlugIn::RegisterParameters()
{
    ParamDesc desc;
    ParamRange range;
    ParamSwitch onOff;

    FillDesc(desc, "Current Value", 0, PARAM_KIND_TEXT, PARAM_TEXT_SIZE, PARAM_CURRENT_VALUE, nullptr);
    hostCallback(this, HOST_ADD_PARAMETER, 1, reinterpret_cast<intptr_t>(&desc));

    FillRange(range, 1000000.0, 0.0);
    FillDesc(desc, "Q Factor", 1, PARAM_KIND_DOUBLE, sizeof(double), PARAM_Q_FACTOR, &range);
    hostCallback(this, HOST_ADD_PARAMETER, 0, reinterpret_cast<intptr_t>(&desc));

    FillRange(range, 1000000.0, 0.0);
    FillDesc(desc, "Central Freq", 1, PARAM_KIND_DOUBLE, sizeof(double), PARAM_CENTRAL_FREQ, &range);
    hostCallback(this, HOST_ADD_PARAMETER, 0, reinterpret_cast<intptr_t>(&desc));

    FillRange(range, ANGLE_LIMIT, -ANGLE_LIMIT);
    FillDesc(desc, "Angle", 1, PARAM_KIND_DOUBLE, sizeof(double), PARAM_ANGLE, &range);
    hostCallback(this, HOST_ADD_PARAMETER, 0, reinterpret_cast<intptr_t>(&desc));

    std::memset(&onOff, 0, sizeof onOff);
    onOff.controlKind = CONTROL_KIND_SWITCH;
    onOff.recordSize = sizeof(ParamSwitch);
    SetName(onOff.onLabel, "ON");
    SetName(onOff.offLabel, "OFF");
    FillDesc(desc, "Bypass", 1, PARAM_KIND_SWITCH, 1, PARAM_BYPASS, &onOff);
    hostCallback(this, HOST_ADD_PARAMETER, 0, reinterpret_cast<intptr_t>(&desc));
}

// The host writes one value by id; a changed angle, centre frequency or Q redesigns the
// filter. Slot 10, host thread, in the module's floating-point environment; allocates nothing.
void PlugIn::SetParameter(int id, void* value, int)
{
    ModuleFloatEnvironment environment;
    switch (id) {
    case PARAM_ANGLE:
    case PARAM_CENTRAL_FREQ:
    case PARAM_Q_FACTOR: {
        const double number = ReadDouble(value);
        const int changed = id == PARAM_ANGLE          ? SetAngle(number)
                            : id == PARAM_CENTRAL_FREQ ? SetCentralFreq(number)
                                                       : SetQFactor(number);
        if (changed)
            ApplyEdit();
        break;
    }
    case PARAM_BYPASS:
        bypass = *static_cast<const uint8_t*>(value) == 1 ? 1 : 0;
        hostCallback(this, HOST_PARAMETER_CHANGED, PARAM_BYPASS, 0);
        break;
    case PARAM_HIDDEN_VALUE:
        hiddenValue = ReadDouble(value);
        hostCallback(this, HOST_PARAMETER_CHANGED, PARAM_HIDDEN_VALUE, 0);
        panel->graph->hiddenValue = hiddenValue;
        panel->graph->Draw(0);
        panel->points->Rebuild();
        panel->Repaint(nullptr);
        break;
    default:
        break;
    }
}

// The host reads one value by id; "Current Value" is built afresh on every read. Slot 11,
// host thread, in the module's floating-point environment; allocates nothing. 1 for a known
// id, 0 (nothing written) otherwise.
int PlugIn::GetParameter(int id, void* value)
{
    ModuleFloatEnvironment environment;
    switch (id) {
    case PARAM_ANGLE:
        WriteDouble(value, angleDeg);
        return 1;
    case PARAM_CENTRAL_FREQ:
        WriteDouble(value, centralFreq);
        return 1;
    case PARAM_Q_FACTOR:
        WriteDouble(value, qFactor);
        return 1;
    case PARAM_HIDDEN_VALUE:
        WriteDouble(value, hiddenValue);
        return 1;
    case PARAM_BYPASS:
        *static_cast<uint8_t*>(value) = bypass == 1 ? 1 : 0;
        return 1;
    case PARAM_CURRENT_VALUE: {
        const bool usable = FormatStatus(static_cast<char*>(value), shownAngle, shownLow, shownHigh);
        panel->messageLine->SetText(usable ? "" : UNSTABLE_WARNING_TEXT);
        const RECT line = panel->messageLine->GetRect();
        panel->Repaint(&line);
        return 1;
    }
    default:
        return 0;
    }
}

// The host asks for the next value of a knob in the direction given by the sign of *value;
// the proposal is not clamped and not stored. Slot 24, host thread, in the module's
// floating-point environment; allocates nothing.
int PlugIn::StepParameter(int a, int b, int id, double* value)
{
    ModuleFloatEnvironment environment;
    if (a != 2 || b != 1)
        return 0;
    if (id != PARAM_ANGLE && id != PARAM_CENTRAL_FREQ && id != PARAM_Q_FACTOR)
        return 0;
    const double direction = *value;
    const bool up = direction > 0.0;
    const bool down = direction < 0.0;
    switch (id) {
    case PARAM_ANGLE:
        if (up)
            *value = angleDeg + 1.0;
        else if (down)
            *value = angleDeg - 1.0;
        if (std::fabs(angleDeg) < 1e-6)
            angleDeg = 0.0;
        break;
    case PARAM_CENTRAL_FREQ:
        if (up)
            *value = centralFreq + 10.0;
        else if (down)
            *value = centralFreq - 10.0;
        break;
    case PARAM_Q_FACTOR:
        if (up)
            *value = qFactor + 1e-6 >= 1.0 ? qFactor + 0.5 : qFactor + 0.1;
        else if (down)
            *value = qFactor > 1.0 ? qFactor - 0.5 : qFactor - 0.1;
        break;
    }
    return 1;
}

// The setters: a value equal to the stored one (compared before clamping) changes nothing and
// returns 0; otherwise the clamped value is stored, then announced, and 1 returned. A NaN is no
// value: it is ignored like an unchanged one.

int PlugIn::SetAngle(double degrees)
{
    if (std::isnan(degrees) || degrees == angleDeg)
        return 0;
    if (degrees > ANGLE_LIMIT)
        degrees = ANGLE_LIMIT;
    else if (degrees < -ANGLE_LIMIT)
        degrees = -ANGLE_LIMIT;
    angleDeg = degrees;
    angleRad = angleDeg * PI / 180.0;
    hostCallback(this, HOST_PARAMETER_CHANGED, PARAM_ANGLE, 0);
    return 1;
}

int PlugIn::SetCentralFreq(double hertz)
{
    if (std::isnan(hertz) || hertz == centralFreq)
        return 0;
    const double nyquistBound = sampleRate * 0.5 * 0.995;
    const double upper = FREQ_MAX <= nyquistBound ? FREQ_MAX : nyquistBound;
    if (hertz > upper)
        hertz = upper;
    if (hertz < FREQ_MIN)
        hertz = FREQ_MIN;
    centralFreq = hertz;
    ComputeRange(centralFreq, qFactor);
    hostCallback(this, HOST_PARAMETER_CHANGED, PARAM_CENTRAL_FREQ, 0);
    return 1;
}

int PlugIn::SetQFactor(double q)
{
    if (std::isnan(q) || q == qFactor)
        return 0;
    if (q > Q_MAX)
        q = Q_MAX;
    else if (q < Q_MIN)
        q = Q_MIN;
    qFactor = q;
    ComputeRange(centralFreq, qFactor);
    hostCallback(this, HOST_PARAMETER_CHANGED, PARAM_Q_FACTOR, 0);
    return 1;
}
