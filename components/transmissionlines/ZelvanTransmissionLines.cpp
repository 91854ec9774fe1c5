// Transmission-line circuit elements for porous and layered electrodes: finite one-channel lines with an
// open ("BTO") or a short ("BTS") far end, and the unified two-channel line ("UTL", no derivatives).
#include "TransmissionLineBitmaps.h"
#include "ZelvanComponentContract.h"

#include <cmath>
#include <complex>

namespace {

using cplx = std::complex<double>;

constexpr double TwoPi = 6.283185307179586;
constexpr double Pi = 3.141592653589793;
constexpr int LineParams = 5;

const ParamRecord ParamL{"L", "", "", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamRm{"rm", "ohm", "ohm*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamRk{"rk", "ohm", "ohm*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamYm{"ym", "S*s^a", "S*s^a/cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamA{"a", "", "", 1, 0, 1.0, 1, {}, 0.0};
const ParamRecord ParamR1{"r1", "ohm", "ohm*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamR2{"r2", "ohm", "ohm*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamR3{"r3", "ohm", "ohm*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamYo3{"Yo3", "S*s^a", "S*s^a/cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamA3{"a3", "", "", 1, 0, 1.0, 1, {}, 0.0};
const ParamRecord ParamYoB{"YoB", "S*s^a", "S*s^a/cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamRB{"RB", "ohm", "ohm*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamAB{"aB", "", "", 1, 0, 1.0, 1, {}, 0.0};
const ParamRecord ParamRA{"RA", "ohm", "ohm*cm^2", 0, 0, 0.0, 1, {}, 0.0};

// (jw)^a
cplx jwPower(double w, double a)
{
    const double m = std::pow(w, a);
    return {m * std::cos(a * Pi / 2), m * std::sin(a * Pi / 2)};
}

// A resistance r in parallel with a constant-phase element yo (jw)^a.
cplx parallelRCpe(double w, double r, double yo, double a)
{
    return 1.0 / (1.0 / r + yo * jwPower(w, a));
}

// tanh and coth that stay finite for large real parts (the plain quotient of cosh 2x overflows).
cplx tanhOf(cplx z) { return std::tanh(z); }
cplx cothOf(cplx z) { return 1.0 / std::tanh(z); }

// sech z = 2 e^-z / (1 + e^-2z), taken on the side where the exponential cannot overflow (sech is even).
cplx sechOf(cplx z)
{
    const cplx e = std::exp(z.real() >= 0.0 ? -z : z);
    return 2.0 * e / (1.0 + e * e);
}

enum class End { Open, Short };

// The finite line: Z0 * coth(gL) (open end) or Z0 * tanh(gL) (short end).
void lineFunction(End end, int32_t wantDerivs, double freqHz, const double* const* params, double* Z,
                  double* const* dZ)
{
    const double w = TwoPi * freqHz;
    const double L = *params[0], rm = *params[1], rk = *params[2], ym = *params[3], a = *params[4];
    const cplx jwa = jwPower(w, a);
    const cplx chi = rm;
    const cplx zeta = 1.0 / (1.0 / rk + ym * jwa);
    const cplx z0 = std::sqrt(chi * zeta), gamma = std::sqrt(chi / zeta);
    const cplx gl = gamma * L;
    const cplx t = end == End::Short ? tanhOf(gl) : cothOf(gl);
    const cplx z = z0 * t;
    Z[0] = z.real();
    Z[1] = z.imag();
    if ((wantDerivs & 0xff) == 0)
        return;

    // sech^2 = 1 - tanh^2, -csch^2 = 1 - coth^2: both d(T)/d(gL).
    const cplx dT = 1.0 - t * t;
    const cplx s2 = end == End::Short ? dT : -dT;
    cplx dChi[LineParams] = {}, dZeta[LineParams] = {};
    dChi[1] = 1.0;
    dZeta[2] = zeta * zeta / (rk * rk);
    dZeta[3] = -zeta * zeta * jwa;
    dZeta[4] = dZeta[3] * ym * cplx(std::log(w), Pi / 2);
    const double sign = end == End::Short ? 1.0 : -1.0;
    const cplx dL = chi * dT;
    const cplx A = (t / gamma + sign * L * s2) / 2.0;
    const cplx B = (gamma * t - sign * L * gamma * gamma * s2) / 2.0;
    dZ[0][0] = dL.real();
    dZ[0][1] = dL.imag();
    for (int k = 1; k < LineParams && dZ[k]; ++k) {
        const cplx d = A * dChi[k] + B * dZeta[k];
        dZ[k][0] = d.real();
        dZ[k][1] = d.imag();
    }
}

void BTOFunction(int32_t wantDerivs, double freqHz, const double* const* params, double* Z, double* const* dZ)
{
    lineFunction(End::Open, wantDerivs, freqHz, params, Z, dZ);
}

void BTSFunction(int32_t wantDerivs, double freqHz, const double* const* params, double* Z, double* const* dZ)
{
    lineFunction(End::Short, wantDerivs, freqHz, params, Z, dZ);
}

// The unified two-channel line; it supplies no derivatives. Numerator and denominator of the line's quotient
// are both divided by cosh(L/lambda), so that sinh and cosh become tanh and sech, which stay finite however long
// the line (the plain sinh and cosh overflow once Re(L/lambda) passes about 710).
void UTLFunction(int32_t, double freqHz, const double* const* params, double* Z, double* const*)
{
    const double w = TwoPi * freqHz;
    const cplx L = *params[0], x1 = *params[1], x2 = *params[2];
    const cplx zeta = parallelRCpe(w, *params[3], *params[4], *params[5]);
    const cplx zb = parallelRCpe(w, *params[7], *params[6], *params[8]);
    const cplx za = *params[9];
    const cplx sum = x1 + x2;
    const cplx lambda = std::sqrt(zeta / sum);
    const cplx t = tanhOf(L / lambda), h = sechOf(L / lambda); // sinh/cosh and 1/cosh
    const cplx x12L = x1 * x2 * L;
    const cplx n = x12L * ((sum * t) * lambda) + zb * x1 * (lambda * x1 * t + x2 * L)
                   + za * x2 * (lambda * x2 * t + x1 * L)
                   + (za * zb / sum) * (2.0 * x12L / L * h + (x1 * x1 + x2 * x2) + (x12L / lambda) * t);
    const cplx d = sum * (sum * lambda * t + (za + zb) + za * zb * t / (sum * lambda));
    const cplx z = n / d;
    Z[0] = z.real();
    Z[1] = z.imag();
}

} // namespace

ZELVAN_COMPONENT_EXPORT const uint32_t ComponentLibVersion = ZELVAN_COMPONENT_CONTRACT_VERSION;

ZELVAN_COMPONENT_EXPORT const ComponentRecord ComponentLib[] = {
    {"BTO", 5, BTOFunction, {&ParamL, &ParamRm, &ParamRk, &ParamYm, &ParamA}, 101, 1},
    {"BTS", 5, BTSFunction, {&ParamL, &ParamRm, &ParamRk, &ParamYm, &ParamA}, 102, 1},
    {"UTL", 10, UTLFunction,
     {&ParamL, &ParamR1, &ParamR2, &ParamR3, &ParamYo3, &ParamA3, &ParamYoB, &ParamRB, &ParamAB, &ParamRA}, 103, 0},
    {},
};

ZELVAN_COMPONENT_EXPORT const ComponentBitmap ComponentBitmaps[] = {
    {101, sizeof Bitmap101, Bitmap101},
    {102, sizeof Bitmap102, Bitmap102},
    {103, sizeof Bitmap103, Bitmap103},
    {},
};
