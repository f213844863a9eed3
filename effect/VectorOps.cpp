#include "SignalPrimitives.h"

#include <cstring>

int VecCopy(const double* source, double* destination, int length)
{
    if (length <= 0)
        return 0;
    std::memmove(destination, source, sizeof(double) * static_cast<size_t>(length));
    return 0;
}

int VecReverse(const double* source, double* destination, int length)
{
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
    for (int i = 0; i < length; ++i) {
        const double c = divisor[i].re, d = divisor[i].im;
        const double a = dividend[i].re, b = dividend[i].im;
        const double denominator = c * c + d * d;  // zero gives NaN, as intended
        destination[i].re = (a * c + b * d) / denominator;
        destination[i].im = (b * c - a * d) / denominator;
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
