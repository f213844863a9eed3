#include "DesignChecks.h"

#include "PlugIn.h"

#include <cstring>

bool IsIdentity(const double* coefficients)
{
    double identity[FILTER_COEFFICIENT_COUNT] = {};
    identity[0] = 1.0;
    identity[FILTER_ORDER + 1] = 1.0;
    return std::memcmp(identity, coefficients, sizeof identity) == 0;
}

::testing::AssertionResult HoldsNoUsableDesign(const PlugIn& effect)
{
    if (!IsIdentity(effect.coefficients))
        return ::testing::AssertionFailure() << "the coefficients are not the identity";
    if (effect.shownAngle != 0.0 || effect.shownLow != 0.0 || effect.shownHigh != 0.0)
        return ::testing::AssertionFailure() << "shown angle " << effect.shownAngle << ", band " << effect.shownLow
                                             << " to " << effect.shownHigh << " Hz instead of 0";
    return ::testing::AssertionSuccess();
}
