#pragma once
// Complex arithmetic on (real, imaginary) pairs shared by the built-in elements and the combiners.
// Every routine may write into one of its operands.

void ComplexAdd(const double* a, const double* b, double* result);
void ComplexSub(const double* a, const double* b, double* result);
void ComplexMul(const double* a, const double* b, double* result);
// Smith's division; a divisor of exactly 0 + j0 raises CircuitFault::MathError.
void ComplexDiv(const double* a, const double* b, double* result);
void ComplexRecip(const double* a, double* result);
// 1 + b (jx) + c (jx)^2
void QuadraticInJw(double x, double b, double c, double* result);
