/*
 * Element-wise loops over arrays that the caller owns and sizes; they keep no state and return 0
 * whatever the data. A length of zero or less writes nothing.
 */
#include "SignalPrimitives.h"

#include <cmath>
#include <cstring>

int VecCopy(const double* source, double* destination, int length)
{
    // A negative length would become a huge byte count in the size_t cast below.
    if (length <= 0)
        return 0;
    std::memmove(destination, source, sizeof(double) * static_cast<size_t>(length));
    return 0;
}

int VecReverse(const double* source, double* destination, int length)
{
    // Not for use in place: {1, 2} reversed onto itself becomes {1, 1}, as the first write lands
    // on an element not yet read.
    for (int i = 0; i < length; ++i)
        destination[length - 1 - i] = source[i];
    return 0;
}

int VecZero(double* destination, int length)
{
    for (int i = 0; i < length; ++i)
        destination[i] = 0.0;
    return 0;
}

int VecDivideComplex(const Complex64* divisor, const Complex64* dividend,
                     Complex64* destination, int length)
{
    // Smith's division: scaled by the divisor's larger part, so that neither a tiny nor a
    // huge divisor over- or underflows. A zero divisor gives 0 / 0, not a number.
    for (int i = 0; i < length; ++i) {
        // All four parts are read before a result is stored, so destination may be the same array
        // as divisor or dividend.
        const double c = divisor[i].re, d = divisor[i].im;
        const double a = dividend[i].re, b = dividend[i].im;
        if (std::fabs(c) >= std::fabs(d)) {
            // For 5 / (2 + 1i), r = 0.5 and scale = 2.5, so re = 5 / 2.5 = 2 and im = -2.5 / 2.5 =
            // -1.
            const double r = d / c, scale = c + d * r;
            destination[i].re = (a + b * r) / scale;
            destination[i].im = (b - a * r) / scale;
        } else {
            const double r = c / d, scale = c * r + d;
            destination[i].re = (a * r + b) / scale;
            destination[i].im = (b * r - a) / scale;
        }
    }
    return 0;
}

int VecScaleInPlace(double value, double* sourceDestination, int length)
{
    for (int i = 0; i < length; ++i)
        sourceDestination[i] *= value;
    return 0;
}

int VecAddInPlace(const double* source, double* sourceDestination, int length)
{
    for (int i = 0; i < length; ++i)
        sourceDestination[i] += source[i];
    return 0;
}
