// What the tests check of the design in force.
#pragma once

#include <gtest/gtest.h>

class PlugIn;

// True when the 122 coefficients are the identity filter's, to the bit: b0 = a0 = 1, all
// others +0.
bool IsIdentity(const double* coefficients);

// The instance holds no usable design: the identity coefficients, and the shown angle and
// band edges 0 (the status text is then the warning).
::testing::AssertionResult HoldsNoUsableDesign(const PlugIn& effect);
