#include "StandardElements.h"

#include "ComplexMath.h"

#include <algorithm>
#include <cmath>

namespace {

// An element's evaluator, in the two builds of its body.
#define ELEMENT_BUILDS(name)                                                                          \
    VEX_DISPATCHED(void, name, (int32_t d, double f, const double* const* p, double* Z, double* const* dZ), \
                   (d, f, p, Z, dZ))

constexpr double TwoPi = 6.283185307179586;
constexpr double Pi = 3.141592653589793;
constexpr double QuarterPi = 0.7853981633974483;
constexpr double DiffusionClamp = 100.0;

const ParamRecord Resistance{"R", "ohms", "ohms*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord Capacitance{"C", "F", "F/cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord Inductance{"L", "H", "H*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord Warburg{"W", "S*s^(1/2)", "S*s^(1/2)/cm^2", 0, 0, 0.0, 0, {}, 0.0};
const ParamRecord CpeAdmittance{"Yo", "S*s^a", "S*s^a/cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord CpeExponent{"a", "", "", 1, 0, 1.0, 1, {}, 0.0};
const ParamRecord DiffusionAdmittance{"Yo", "S*s^(1/2)", "S*s^(1/2)/cm^2", 0, 0, 0.0, 0, {}, 0.0};
const ParamRecord DiffusionTime{"B", "sec^(1/2)", "sec^(1/2)", 0, 0, 0.0, 0, {}, 0.0};
const ParamRecord RateConstant{"K", "1/s", "1/s", 0, 0, 0.0, 0, {}, 0.0};
const ParamRecord EmptyParam{};

// sin x and cos x from one call of the C library where it has one: the same bits as the two calls (the same
// routines inside), in less time. GCC makes this call of its own accord; clang does not.
VEX_INLINE void sinCos(double x, double& s, double& c)
{
#if defined(__GLIBC__)
    ::sincos(x, &s, &c);
#else
    s = std::sin(x);
    c = std::cos(x);
#endif
}

VEX_INLINE bool wants(int32_t wantDerivs) { return (wantDerivs & 0xff) != 0; }
VEX_INLINE void put(double* target, double re, double im)
{
    target[0] = re;
    target[1] = im;
}

VEX_INLINE void ResistorBody(int32_t d, double, const double* const* p, double* Z, double* const* dZ)
{
    put(Z, *p[0], 0.0);
    if (wants(d))
        put(dZ[0], 1.0, 0.0);
}
ELEMENT_BUILDS(Resistor)

VEX_INLINE void CapacitorBody(int32_t d, double f, const double* const* p, double* Z, double* const* dZ)
{
    const double w = TwoPi * f, c = *p[0];
    put(Z, 0.0, -1.0 / (w * c));
    if (wants(d))
        put(dZ[0], 0.0, 1.0 / (w * c * c));
}
ELEMENT_BUILDS(Capacitor)

VEX_INLINE void InductorBody(int32_t d, double f, const double* const* p, double* Z, double* const* dZ)
{
    const double w = TwoPi * f;
    put(Z, 0.0, w * *p[0]);
    if (wants(d))
        put(dZ[0], 0.0, w);
}
ELEMENT_BUILDS(Inductor)

VEX_INLINE void WarburgElementBody(int32_t d, double f, const double* const* p, double* Z, double* const* dZ)
{
    const double w = TwoPi * f, W = *p[0];
    const double root = std::pow(w, -0.5);
    const double c = std::cos(QuarterPi) * root, s = std::sin(QuarterPi) * root;
    put(Z, c / W, -(s / W));
    if (wants(d))
        put(dZ[0], -(c / (W * W)), s / (W * W));
}
ELEMENT_BUILDS(WarburgElement)

VEX_INLINE void CpeBody(int32_t d, double f, const double* const* p, double* Z, double* const* dZ)
{
    const double w = TwoPi * f, yo = *p[0], a = *p[1];
    const double pw = std::pow(w, -a), theta = a * Pi * 0.5;
    double s, c;
    sinCos(theta, s, c);
    put(Z, c * pw / yo, -(s * pw / yo));
    if (wants(d)) {
        put(dZ[0], -(c * pw / (yo * yo)), s * pw / (yo * yo));
        const double q = pw / yo, lambda = std::log(w);
        put(dZ[1], q * (-c * lambda - s * Pi * 0.5), q * (s * lambda - c * Pi * 0.5));
    }
}
ELEMENT_BUILDS(Cpe)

// dZ/dYo = -Z/Yo and dZ/dB = 1/Yo - jw Yo Z^2, shared by the two finite-diffusion elements.
VEX_INLINE void diffusionDerivatives(double w, double yo, const double* Z, double* const* dZ)
{
    put(dZ[0], -Z[0] / yo, -Z[1] / yo);
    put(dZ[1], 1.0 / yo + 2.0 * w * yo * Z[0] * Z[1], -w * yo * (Z[0] * Z[0] - Z[1] * Z[1]));
}

// Finite diffusion, 1/(Yo sqrt(jw) tanh(B sqrt(jw))) for the reflective form and
// tanh(B sqrt(jw))/(Yo sqrt(jw)) for the transmissive one: the two differ in the sign of sin x and cos x.
VEX_INLINE void finiteDiffusion(double sign, int32_t d, double f, const double* const* p, double* Z,
                                double* const* dZ)
{
    const double w = TwoPi * f, yo = *p[0], B = *p[1];
    // The clamp keeps sinh and cosh finite; it holds on both sides, since the impedance is odd in x.
    const double x = std::clamp(B * std::sqrt(2.0 * w), -DiffusionClamp, DiffusionClamp);
    const double s = yo * std::sqrt(w / 2.0);
    double sinX, cosX;
    sinCos(x, sinX, cosX);
    const double den = std::cosh(x) + sign * cosX;
    const double a = (std::sinh(x) - sign * sinX) / den, b = (std::sinh(x) + sign * sinX) / den;
    const double m = (a * a + b * b) * s;
    put(Z, a / m, -(b / m));
    if (wants(d))
        diffusionDerivatives(w, yo, Z, dZ);
}

VEX_INLINE void TanHyperbolicBody(int32_t d, double f, const double* const* p, double* Z, double* const* dZ)
{
    finiteDiffusion(1.0, d, f, p, Z, dZ);
}
ELEMENT_BUILDS(TanHyperbolic)

VEX_INLINE void CotHyperbolicBody(int32_t d, double f, const double* const* p, double* Z, double* const* dZ)
{
    finiteDiffusion(-1.0, d, f, p, Z, dZ);
}
ELEMENT_BUILDS(CotHyperbolic)

VEX_INLINE void GerischerBody(int32_t d, double f, const double* const* p, double* Z, double* const* dZ)
{
    const double w = TwoPi * f, yo = *p[0], K = *p[1];
    const double r = K / w, dd = std::sqrt(r * r + 1.0);
    const double u = std::sqrt((dd + r) / (r * r + 1.0)), v = std::sqrt((dd - r) / (r * r + 1.0));
    const double g = 1.0 / (yo * std::sqrt(2.0 * w));
    put(Z, u * g, -(v * g));
    if (wants(d)) {
        put(dZ[0], -Z[0] / yo, -Z[1] / yo);
        const double h = -0.5 / (K * K + w * w);
        put(dZ[1], h * (K * Z[0] + w * Z[1]), h * (K * Z[1] - w * Z[0]));
    }
}
ELEMENT_BUILDS(Gerischer)

// P0 (1 + jw P1 - w^2 P2) / (1 + jw P3 - w^2 P4); writes its five derivatives on every call.
VEX_INLINE void BiquadBody(int32_t, double f, const double* const* p, double* Z, double* const* dZ)
{
    const double w = TwoPi * f, p0 = *p[0];
    double N[2], D[2], R[2], H[2], G[2];
    QuadraticInJw(w, *p[1], *p[2], N);
    QuadraticInJw(w, *p[3], *p[4], D);
    ComplexRecip(D, R);
    ComplexMul(N, R, H);
    ComplexMul(H, R, G);
    put(Z, p0 * H[0], p0 * H[1]);
    put(dZ[0], H[0], H[1]);
    put(dZ[1], -w * p0 * R[1], w * p0 * R[0]);
    put(dZ[2], -w * w * p0 * R[0], -w * w * p0 * R[1]);
    put(dZ[3], w * p0 * G[1], -w * p0 * G[0]);
    put(dZ[4], w * w * p0 * G[0], w * w * p0 * G[1]);
}
ELEMENT_BUILDS(Biquad)

} // namespace

const ComponentRecord StandardCompLib[StandardComponentCount + 1] = {
    {"Cres", 1, Resistor, {&Resistance}, 216, 1},
    {"Ccap", 1, Capacitor, {&Capacitance}, 211, 1},
    {"Cind", 1, Inductor, {&Inductance}, 214, 1},
    {"Cwar", 1, WarburgElement, {&Warburg}, 209, 1},
    {"Ccpe", 2, Cpe, {&CpeAdmittance, &CpeExponent}, 212, 1},
    {"Ctanhyp", 2, TanHyperbolic, {&DiffusionAdmittance, &DiffusionTime}, 210, 1},
    {"Ccothyp", 2, CotHyperbolic, {&DiffusionAdmittance, &DiffusionTime}, 215, 1},
    {"Cger", 2, Gerischer, {&DiffusionAdmittance, &RateConstant}, 213, 1},
    {"Cbiquad", 5, Biquad, {}, 0, 1},
    {"", 0, nullptr, {&EmptyParam}, 0, 1},
};

const ComponentRecord& terminatingComponentRecord()
{
    return StandardCompLib[StandardComponentCount];
}
