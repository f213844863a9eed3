// Band edges, the design target and the least-squares design of the order-60 all-pass filter.
#include "Lapack.h"
#include "PlugIn.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOrder = FILTER_ORDER;
constexpr int kTaps = FILTER_ORDER + 1;  // a0..a60

bool AllFinite(const double* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Points of one band: its width times the grid density over pi, truncated, and never more
// than the room left. A width that is negative or not a number gives none.
uint16_t BandPointCount(const TargetBand& band, int room)
{
    const double points = (band.wEnd - band.wStart) * DESIGN_GRID_DENSITY / PI;
    if (!(points >= 0.0))
        return 0;
    if (points >= room)
        return static_cast<uint16_t>(room);
    return static_cast<uint16_t>(points);
}

}  // namespace

int LeastSquaresWorkspaceSize()
{
    const int m = DESIGN_MAX_GRID_POINTS, n = kOrder, nrhs = 1, lwork = -1;
    const double rcond = DESIGN_RCOND;
    double a = 0.0, b = 0.0, s = 0.0, optimal = 0.0;
    int rank = 0, info = 0;
    dgelss_(&m, &n, &nrhs, &a, &m, &b, &m, &s, &rcond, &rank, &optimal, &lwork, &info);
    // LAPACK's minimum: 3 min(M,N) + max(2 min(M,N), max(M,N), NRHS), largest at M = 241.
    const int minimum = 3 * std::min(m, n) + std::max({2 * std::min(m, n), std::max(m, n), nrhs});
    const int asked = info == 0 && optimal > 0.0 && optimal < 1e7 ? static_cast<int>(optimal) : 0;
    return std::max(minimum, asked);
}

uint8_t StabilityVerdict(int solveInfo, int eigenInfo, const double* eigReal, const double* eigImag)
{
    // A routine that reports a failure leaves partial results: no zero of theirs is trusted.
    if (solveInfo != 0 || eigenInfo != 0)
        return 1;
    for (int e = 0; e < kOrder; ++e) {
        const double modulus = std::sqrt(eigReal[e] * eigReal[e] + eigImag[e] * eigImag[e]);
        if (!(modulus >= DESIGN_MIN_ZERO_MODULUS))
            return 1;
    }
    return 0;
}

void PlugIn::ComputeRange(double frequency, double q)
{
    const double half = frequency / q * 0.5;
    const double lowEdge = frequency - half;
    const double highEdge = frequency + half;
    if (!(q > 0.5)) {
        rangeLow = 5.0;
        rangeHigh = 0.5 * sampleRate;
        return;
    }
    const double centre = std::log10(frequency);
    const double halfSpan = (std::log10(highEdge) - std::log10(lowEdge)) * 0.5;
    rangeLow = std::pow(10.0, centre - halfSpan);
    if (rangeLow < 5.0)
        rangeLow = 5.0;
    rangeHigh = std::pow(10.0, centre + halfSpan);
    if (rangeHigh > 0.5 * sampleRate)
        rangeHigh = 0.5 * sampleRate;
}

void PlugIn::BuildTarget(TargetBand* target) const
{
    const double w1 = rangeLow * 2.0 * PI / sampleRate;
    const double w2 = rangeHigh * 2.0 * PI / sampleRate;
    target[0] = {0.0, w1, 0.0};
    target[1] = {w1, w2, angleRad};
    target[2] = {w2, PI, 0.0};
}

// Designs the filter for the current band edges, angle and sample rate and puts it in force,
// its delay line re-primed from the recent input, or the identity filter with a cleared delay
// line when the design fails. Called by the parameter setters (host thread) and by the panel's
// drag handler (window thread). Allocates nothing.
int PlugIn::Redesign()
{
    TargetBand target[3];
    BuildTarget(target);
    unstable = DesignAllPass(target, coefficients, &valid);
    const bool success = DesignUsable();
    ShowDesign(success);
    hostCallback(this, HOST_BEGIN_UPDATE, 0, 0);
    IirSetCoefficients(coefficients, iirState);
    if (success)
        RePrimeFilter();
    else
        IirResetDelayLine(iirState, nullptr);
    hostCallback(this, HOST_PARAMETER_CHANGED, PARAM_CURRENT_VALUE, 0);
    return hostCallback(this, HOST_END_UPDATE, 0, 0);
}

void PlugIn::ShowDesign(bool usable)
{
    if (usable) {
        shownAngle = angleRad;
        shownLow = rangeLow;
        shownHigh = rangeHigh;
    } else {
        shownAngle = 0.0;
        shownLow = 0.0;
        shownHigh = 0.0;
        SetIdentityCoefficients(coefficients);
    }
}

uint8_t PlugIn::DesignAllPass(const TargetBand* target, double* coefficientsOut, uint8_t* validOut)
{
    VecZero(lsRhs, DESIGN_MAX_GRID_POINTS);
    VecZero(gridOmega, DESIGN_MAX_GRID_POINTS);
    gridCount[0] = gridCount[1] = gridCount[2] = 0;
    VecZero(gridPhase, DESIGN_MAX_GRID_POINTS);
    VecZero(gridBeta, DESIGN_MAX_GRID_POINTS);
    VecZero(eigReal, kOrder);
    VecZero(eigImag, kOrder);
    VecZero(lsMatrix, DESIGN_MAX_GRID_POINTS * kOrder);
    VecZero(companion, kOrder * kOrder);

    // Grid: point 0 at omega 0, then each band's points, both edges included.
    int room = DESIGN_MAX_GRID_POINTS - 1;
    for (int k = 0; k < 3; ++k) {
        gridCount[k] = BandPointCount(target[k], room);
        room -= gridCount[k];
    }
    const uint16_t m = static_cast<uint16_t>(1 + gridCount[0] + gridCount[1] + gridCount[2]);
    int i = 1;
    for (int k = 0; k < 3; ++k) {
        const TargetBand& band = target[k];
        for (int j = 0; j < gridCount[k]; ++j, ++i) {
            gridOmega[i] = j == 0 ? band.wStart
                                  : (band.wEnd - band.wStart) * j / (gridCount[k] - 1) + band.wStart;
            gridPhase[i] = -DESIGN_TARGET_DELAY * gridOmega[i] - band.phaseValue;
        }
    }

    // beta = -(phi + 60 omega) / 2: the denominator's phase at each grid point.
    VecCopy(gridOmega, gridBeta, m);
    VecScaleInPlace(kOrder, gridBeta, m);
    VecAddInPlace(gridPhase, gridBeta, m);
    VecScaleInPlace(-0.5, gridBeta, m);

    // Row i: sum over k = 1..60 of x_k sin(k omega_i + beta_i) = -sin(beta_i). Along a row the
    // angle grows by omega_i, so each entry is the previous one rotated by omega_i; the rotation
    // is restarted from sin and cos every ROTATION_RUN entries to keep rounding from building up.
    constexpr int ROTATION_RUN = 20;
    for (int row = 0; row < m; ++row) {
        const double omega = gridOmega[row];
        const double beta = gridBeta[row];
        const double stepSin = std::sin(omega);
        const double stepCos = std::cos(omega);
        lsRhs[row] = -std::sin(beta);
        double s = 0.0, c = 0.0;
        for (int k = 0; k < kOrder; ++k) {
            if (k % ROTATION_RUN == 0) {
                const double angle = (k + 1) * omega + beta;
                s = std::sin(angle);
                c = std::cos(angle);
            } else {
                const double next = s * stepCos + c * stepSin;
                c = c * stepCos - s * stepSin;
                s = next;
            }
            lsMatrix[k * m + row] = s;
        }
    }

    VecZero(singularValues, 240);
    VecZero(lsWork, lsWorkSize);
    int solveInfo = 0, eigenInfo = 0;
    if (AllFinite(lsMatrix, m * kOrder) && AllFinite(lsRhs, m)) {
        const int rows = m, columns = kOrder, nrhs = 1, ldb = std::max<int>(m, kOrder);
        const double rcond = DESIGN_RCOND;
        int rank = 0;
        dgelss_(&rows, &columns, &nrhs, lsMatrix, &rows, lsRhs, &ldb, singularValues, &rcond,
                &rank, lsWork, &lsWorkSize, &solveInfo);
    } else {
        // A target that is not a number has no solution; the tests below reject it.
        for (int k = 0; k < kOrder; ++k)
            lsRhs[k] = NAN;
    }

    // Denominator a = (1, x1..x60) into indices 0..60.
    VecCopy(lsRhs, coefficientsOut, kOrder);
    for (int k = kOrder; k >= 1; --k)
        coefficientsOut[k] = coefficientsOut[k - 1];
    coefficientsOut[0] = 1.0;

    // Companion matrix of a0 + a1 z + ... + a60 z^60: its eigenvalues are the numerator's zeros.
    const double* a = coefficientsOut;
    for (int c = 0; c < kOrder; ++c)
        companion[c * kOrder] = -a[kOrder - 1 - c] / a[kOrder];
    for (int r = 1; r < kOrder; ++r)
        companion[(r - 1) * kOrder + r] = 1.0;

    // LAPACK stops the process on a matrix that is not a number; such a matrix keeps its
    // eigenvalues at 0, which the stability test rejects.
    if (AllFinite(companion, kOrder * kOrder)) {
        const int n = kOrder, lda = kOrder, ldv = 1, lwork = DESIGN_EIG_WORK;
        int ilo = 0, ihi = 0;
        double abnrm = 0.0;
        dgeevx_("B", "N", "N", "N", &n, companion, &lda, eigReal, eigImag, nullptr, &ldv, nullptr,
                &ldv, &ilo, &ihi, balanceScale, &abnrm, nullptr, nullptr, eigWork, &lwork, nullptr,
                &eigenInfo, 1, 1, 1, 1);
    }

    const uint8_t result = StabilityVerdict(solveInfo, eigenInfo, eigReal, eigImag);

    if (0.0 + target[0].phaseValue + target[1].phaseValue + target[2].phaseValue == 0.0)
        *validOut = 1;
    else
        *validOut = CheckPhase(coefficientsOut);

    // Denominator to indices 61..121, numerator b_k = a_(60-k) to indices 0..60.
    VecCopy(coefficientsOut, coefficientsOut + kTaps, kTaps);
    VecReverse(coefficientsOut + kTaps, coefficientsOut, kTaps);
    return result;
}
