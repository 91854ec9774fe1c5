#include "ComplexMath.h"

#include "CircuitFault.h"

#include <cmath>

void ComplexAdd(const double* a, const double* b, double* result)
{
    const double re = a[0] + b[0], im = a[1] + b[1];
    result[0] = re;
    result[1] = im;
}

void ComplexSub(const double* a, const double* b, double* result)
{
    const double re = a[0] - b[0], im = a[1] - b[1];
    result[0] = re;
    result[1] = im;
}

void ComplexMul(const double* a, const double* b, double* result)
{
    const double re = a[0] * b[0] - a[1] * b[1], im = a[0] * b[1] + a[1] * b[0];
    result[0] = re;
    result[1] = im;
}

void ComplexDiv(const double* a, const double* b, double* result)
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

void ComplexRecip(const double* a, double* result)
{
    const double one[2] = {1.0, 0.0};
    ComplexDiv(one, a, result);
}

void QuadraticInJw(double x, double b, double c, double* result)
{
    result[0] = 1.0 - c * x * x;
    result[1] = b * x;
}
