#pragma once
// Complex arithmetic on (real, imaginary) pairs shared by the built-in elements and the combiners.
// Every routine may write into one of its operands. Inline, so that they are part of both builds of
// the code that calls them (VexDispatch.h).
#include "CircuitFault.h"
#include "VexDispatch.h"

#include <cmath>

VEX_INLINE void ComplexAdd(const double* a, const double* b, double* result)
{
    const double re = a[0] + b[0], im = a[1] + b[1];
    result[0] = re;
    result[1] = im;
}

VEX_INLINE void ComplexSub(const double* a, const double* b, double* result)
{
    const double re = a[0] - b[0], im = a[1] - b[1];
    result[0] = re;
    result[1] = im;
}

VEX_INLINE void ComplexMul(const double* a, const double* b, double* result)
{
    const double re = a[0] * b[0] - a[1] * b[1], im = a[0] * b[1] + a[1] * b[0];
    result[0] = re;
    result[1] = im;
}

// Smith's division; a divisor of exactly 0 + j0 raises CircuitFault::MathError.
VEX_INLINE void ComplexDiv(const double* a, const double* b, double* result)
{
    const double c = b[0], d = b[1];
    if (c == 0.0 && d == 0.0)
        raiseCircuitFault(CircuitFault::MathError);
    double re, im;
    if (std::fabs(d) <= std::fabs(c)) {
        const double r = d / c, e = c + d * r;
        re = (a[0] + a[1] * r) / e;
        im = (a[1] - a[0] * r) / e;
    } else {
        const double r = c / d, e = d + c * r;
        re = (a[0] * r + a[1]) / e;
        im = (a[1] * r - a[0]) / e;
    }
    result[0] = re;
    result[1] = im;
}

VEX_INLINE void ComplexRecip(const double* a, double* result)
{
    const double one[2] = {1.0, 0.0};
    ComplexDiv(one, a, result);
}

// 1 + b (jx) + c (jx)^2
VEX_INLINE void QuadraticInJw(double x, double b, double c, double* result)
{
    result[0] = 1.0 - c * x * x;
    result[1] = b * x;
}
