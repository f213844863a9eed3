/*
 * Puts the settings in force and the outcome of a run into words and prints them as labelled,
 * wrapped lines. PrintSettings works from parameter readings, PrintRun from the audio result, and
 * both lean on ParseStatus, which turns the effect's status text back into numbers. The text of
 * that status therefore decides whether a filter counts as usable. Values are compared and shown
 * through ShownNumber, so two numbers that print alike are treated as equal.
 */
#include "RunSummary.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

const char WARNING_TEXT[] = "WARNING: Unstable Coefficients!";

// A duration or time in the unit given, to the thousandth, without trailing zeros.
std::string Thousandths(double value)
{
    // Three decimals are always printed, so removing zeros stops at the point at the latest:
    // "100.000" becomes "100." and then "100", and "1.250" becomes "1.25".
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string shown(text);
    while (!shown.empty() && shown.back() == '0')
        shown.pop_back();
    if (!shown.empty() && shown.back() == '.')
        shown.pop_back();
    return shown;
}

std::string Unit(int id)
{
    switch (id) {
    case kParamAngle: return " deg";
    case kParamCentralFreq: return " Hz";
    default: return "";
    }
}

// The last entry wins because the settings are applied in order, so a later one for the same id
// replaces an earlier one.
const ParameterSetting* LastAsked(const std::vector<ParameterSetting>& asked, int id)
{
    const ParameterSetting* last = nullptr;
    for (const ParameterSetting& set : asked)
        if (set.id == id)
            last = &set;
    return last;
}

// The first match is enough: DecodeStateFile refuses a file in which an id appears twice.
const ParameterValue* StoredValue(const SavedState* state, int id)
{
    if (!state)
        return nullptr;
    for (const ParameterValue& value : state->parameters)
        if (value.id == id)
            return &value;
    return nullptr;
}

std::string Plural(unsigned long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The order a user reads them in; parameters the host does not know follow as registered.
int ReadingOrder(int id)
{
    switch (id) {
    case kParamAngle: return 0;
    case kParamCentralFreq: return 1;
    case kParamQFactor: return 2;
    case kParamBypass: return 3;
    default: return 4;
    }
}

// Adds a remark when the value in force differs from the one wanted. A value the user asked for
// hides the stored one, since it was set after the restore. Asked for 30000 and holding 20000,
// Central Freq reads "20000 Hz (asked 30000, clamped by the effect)".
std::string DoubleLine(const ParameterReading& reading, const SettingsSummary& summary)
{
    const int id = reading.parameter.id;
    std::string text = ShownNumber(reading.number) + Unit(id);
    if (const ParameterSetting* asked = LastAsked(summary.asked, id)) {
        if (ShownNumber(asked->value) != ShownNumber(reading.number))
            text += " (asked " + ShownNumber(asked->value) + ", clamped by the effect)";
    } else if (const ParameterValue* stored = StoredValue(summary.state, id)) {
        double value = 0.0;
        // Only a stored value of exactly eight bytes can be read as a double; another size gets no
        // remark.
        if (stored->bytes.size() == sizeof value) {
            std::memcpy(&value, stored->bytes.data(), sizeof value);
            if (ShownNumber(value) != ShownNumber(reading.number))
                text += " (the state holds " + ShownNumber(value) + ")";
        }
    }
    return text;
}

// Degrees to one decimal, never "-0.0".
std::string Tenths(double degrees)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.1f", degrees);
    return std::strcmp(text, "-0.0") == 0 ? "0.0" : text;
}

std::string TooNarrow(int sampleRate)
{
    return "the band is too narrow for the design at " + std::to_string(sampleRate) + " Hz";
}

}  // namespace

// The first reason that applies is the one given. Bypass and a missing filter come before the
// narrow band because either would by itself explain a negligible turn.
std::string MeasuredInWords(const MeasuredTurn& turn, bool bypass, bool usable, int sampleRate)
{
    if (!turn.measured)
        return turn.blewUp ? "none: the filter became unstable while it was measured"
                           : "none: the module made no instance to measure it";
    std::string text = Tenths(turn.degrees) + " deg at " + ShownNumber(turn.frequency) + " Hz";
    if (bypass)
        return text + ": Bypass is on";
    if (!usable)
        return text + ": no usable filter is in force";
    if (TurnIsNegligible(turn))
        return text + ": " + TooNarrow(sampleRate);
    return text;
}

std::string ShownNumber(double value)
{
    char text[40];
    // From 1e10 on this format turns to an exponent: 12345678901 is shown as "1.23456789e+10".
    std::snprintf(text, sizeof text, "%.10g", value);
    return std::strcmp(text, "-0") == 0 ? "0" : text;
}

DesignStatus ParseStatus(const std::string& text)
{
    DesignStatus status;
    // The warning is a text the host understands, yet `usable` stays false and the band stays at
    // zero.
    if (text == WARNING_TEXT) {
        status.understood = true;
        return status;
    }
    // sscanf does not report whether literal text after its last conversion matched, so the final
    // letter is read as a fourth conversion and compared with 'z'. A text cut off after "H" yields
    // three conversions and is not understood. Angle and limits may then be partly filled, so they
    // count only when `usable` is true.
    char tail = 0;
    if (std::sscanf(text.c_str(), "Angle %lf deg  -  Range [%lf - %lf] H%c", &status.angle, &status.low, &status.high,
                    &tail) == 4 &&
        tail == 'z') {
        status.usable = true;
        status.understood = true;
    }
    return status;
}

void PrintLine(std::FILE* out, const char* label, const std::string& text)
{
    // Lines of at most LINE_WIDTH columns: the text wraps at blanks, indented under itself.
    constexpr size_t LABEL_WIDTH = 15;
    constexpr size_t LINE_WIDTH = 80;
    constexpr size_t TEXT_WIDTH = LINE_WIDTH - LABEL_WIDTH;
    std::string rest = text;
    std::string lead = std::string(label) + ":";
    // At least one blank follows the colon. "Input:" is padded to 15 columns, while a label of 20
    // characters makes a lead of 22.
    lead.resize(std::max(LABEL_WIDTH, lead.size() + 1), ' ');
    // The body runs once even for an empty text, so the label is still printed.
    do {
        size_t cut = rest.size();
        if (rest.size() > TEXT_WIDTH) {
            // Looks for the last blank at index 65 or before, which leaves at most 65 characters
            // on the line. Without one, the cut moves to the next blank further on, so a long path
            // is never split.
            const size_t blank = rest.rfind(' ', TEXT_WIDTH);
            cut = blank == std::string::npos || blank == 0 ? rest.find(' ', TEXT_WIDTH) : blank;
            if (cut == std::string::npos)
                cut = rest.size();
        }
        std::fprintf(out, "%s%s\n", lead.c_str(), rest.substr(0, cut).c_str());
        // The blank at the cut is dropped, so the next line starts with a word.
        rest = cut < rest.size() ? rest.substr(cut + 1) : std::string();
        lead.assign(LABEL_WIDTH, ' ');
    } while (!rest.empty());
}

void PrintSettings(std::FILE* out, const SettingsSummary& summary)
{
    bool bypass = false;
    // Found before anything is printed, because the Measured line needs it wherever the switch
    // stands among the readings.
    for (const ParameterReading& reading : summary.readings)
        if (reading.parameter.id == kParamBypass)
            bypass = reading.on;
    std::fprintf(out, "%s at %d Hz, in blocks of %d samples\n", summary.effectName.c_str(), summary.sampleRate,
                 summary.blockSize);
    if (summary.state)
        PrintLine(out, "State loaded", summary.statePath);
    std::vector<const ParameterReading*> shown;
    for (const ParameterReading& reading : summary.readings)
        if (reading.parameter.kind != kKindText)
            shown.push_back(&reading);
    // The sort has to be stable: unknown parameters all rank 4 and keep the order in which they
    // were registered.
    std::stable_sort(shown.begin(), shown.end(), [](const ParameterReading* a, const ParameterReading* b) {
        return ReadingOrder(a->parameter.id) < ReadingOrder(b->parameter.id);
    });
    for (const ParameterReading* reading : shown) {
        const std::string label = reading->parameter.name;
        if (reading->parameter.kind == kKindSwitch)
            PrintLine(out, label.c_str(), reading->on ? "on" : "off");
        else
            PrintLine(out, label.c_str(), DoubleLine(*reading, summary));
    }
    for (const ParameterReading& reading : summary.readings) {
        if (reading.parameter.kind != kKindText)
            continue;
        // A status that can be parsed is replaced by a Band and a Measured line; any other text is
        // printed as it stands under the parameter's own name.
        const DesignStatus status = ParseStatus(reading.text);
        if (!status.understood) {
            PrintLine(out, reading.parameter.name.c_str(), reading.text);
            continue;
        }
        char band[80];
        std::snprintf(band, sizeof band, "%.1f - %.1f Hz", status.low, status.high);
        PrintLine(out, "Band", status.usable ? band : "none: no usable filter is in force");
        PrintLine(out, "Measured", MeasuredInWords(summary.turn, bypass, status.usable, summary.sampleRate));
    }
}

// Chooses one sentence by the first case that holds: bypassed, no usable filter at the start,
// unstable during the run, a negligible turn, and last the ordinary filter. The order matters
// because each later sentence takes for granted that the earlier cases are ruled out.
std::string EffectInWords(const RunSummary& summary)
{
    const AudioRunResult& result = summary.result;
    const bool known = result.latency >= 0;
    const std::string samples = std::to_string(result.latency) + " samples";
    const std::string late = known ? samples + " late" : "late (the effect reported no latency)";
    // The first channel's status from before the run stands for the design. With no status the
    // text is empty, which parses as not usable.
    const std::string before = result.statusBefore.empty() ? std::string() : result.statusBefore[0];
    const DesignStatus design = ParseStatus(before);
    if (summary.bypass)
        return "bypassed: the audio passes through unchanged, " + late;
    if (!design.usable) {
        if (summary.filterFromState)
            return "passes the audio through unchanged, " + late + ": the restored state holds no usable filter";
        return "passes the audio through unchanged, " + late +
               ": the effect found no usable filter for these settings (its status reads \"" + before + "\")";
    }
    size_t unstable = 0;
    // Counts the channels that began with a usable filter and ended without one. A channel with no
    // status from before the run is left out.
    for (size_t channel = 0; channel < result.status.size(); ++channel)
        if (channel < result.statusBefore.size() && ParseStatus(result.statusBefore[channel]).usable &&
            !ParseStatus(result.status[channel]).usable)
            ++unstable;
    char band[160];
    std::snprintf(band, sizeof band, " its phase towards %s deg between %.1f and %.1f Hz",
                  ShownNumber(design.angle).c_str(), design.low, design.high);
    if (unstable > 0)
        return "the filter turned" + std::string(band) + " until it became unstable in " + std::to_string(unstable) +
               " of " + Plural(result.status.size(), "channel", "channels") +
               "; from there on the audio passed through unchanged, " + late;
    if (TurnIsNegligible(summary.turn))
        return "leaves the phase as it was and delays the audio" + (known ? " by " + samples : ", " + late) + ": " +
               TooNarrow(summary.input.sampleRate);
    // Stays empty when nothing was measured, so the sentence gives the design's angle alone.
    const std::string measured =
        summary.turn.measured ? " (by " + Tenths(summary.turn.degrees) + " deg at " +
                                    ShownNumber(summary.turn.frequency) + " Hz)"
                              : std::string();
    return "filters the audio: turns" + std::string(band) + measured +
           (known ? " and delays it by " + samples : ", " + late);
}

void PrintRun(std::FILE* out, const RunSummary& summary)
{
    const AudioFormat& input = summary.input;
    const uint64_t frames = input.frames;
    // A rate of zero gives a duration of zero instead of a division by zero.
    const double seconds = input.sampleRate > 0 ? static_cast<double>(frames) / input.sampleRate : 0.0;
    std::string audio = summary.inputName + ": " + Plural(static_cast<unsigned long long>(input.channels), "channel", "channels") +
                        ", " + Plural(frames, "frame", "frames") + ", " + Thousandths(seconds) + " s, " +
                        FormatName(input);
    PrintLine(out, "Input", audio);
    PrintLine(out, "Effect", EffectInWords(summary));
    // Zero is a reported latency; only a negative value means none was reported. At 44100 Hz, 441
    // samples are shown as "441 samples (10 ms)".
    if (summary.result.latency >= 0)
        PrintLine(out, "Latency", std::to_string(summary.result.latency) + " samples (" +
                                      Thousandths(summary.result.latency * 1000.0 / input.sampleRate) + " ms)");
    else
        PrintLine(out, "Latency", "not reported by the effect");
    PrintOutput(out, summary);
}

void PrintOutput(std::FILE* out, const RunSummary& summary)
{
    // A failure is tested before the path, since an output that was asked for and failed can have
    // both.
    if (!summary.outFailure.empty()) {
        PrintLine(out, "Output", "not written: " + summary.outFailure);
        return;
    }
    if (summary.outPath.empty()) {
        PrintLine(out, "Output", "not written (--out FILE.wav writes it)");
        return;
    }
    std::string written = summary.outPath + ", " + FormatName(summary.outFormat);
    const SampleFormat format = summary.outFormat.format;
    // Clipping is mentioned for the two PCM formats only.
    if (format == SampleFormat::Pcm16 || format == SampleFormat::Pcm24) {
        // Clipped values are counted per sample, not per frame, so the total is too: 1000 stereo
        // frames make 2000 samples.
        const uint64_t samples = summary.input.frames * static_cast<uint64_t>(summary.input.channels);
        if (summary.clipped == 0)
            written += ", no samples clipped";
        else
            written += ", " + std::to_string(summary.clipped) + " of " + Plural(samples, "sample", "samples") +
                       " clipped";
    }
    PrintLine(out, "Output", written);
}

}  // namespace host
