// Three user-defined circuit elements: a resistor, a resistor-capacitor relaxation (Voight) element
// and two constant-phase elements in series (Jonscher). Also the pattern for elements users add.
#include "UserDefinedBitmaps.h"
#include "ZelvanComponentContract.h"

#include <cmath>

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double Pi = 3.141592653589793;

const ParamRecord ParamR{"R", "ohm", "ohm*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamRv{"Rv", "ohm", "ohm*cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamTau{"Tau", "sec", "sec", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamYo1{"Yo1", "S*s^a", "S*s^a/cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamA1{"a1", "", "", 1, 0, 1.0, 1, {}, 0.0};
const ParamRecord ParamYo2{"Yo2", "S*s^a", "S*s^a/cm^2", 0, 0, 0.0, 1, {}, 0.0};
const ParamRecord ParamA2{"a2", "", "", 1, 0, 1.0, 1, {}, 0.0};

// Only the low byte is read, so a value of 0x100 asks for no derivatives.
bool wants(int32_t wantDerivs) { return (wantDerivs & 0xff) != 0; }

// Frequency is ignored: Z = R and dZ/dR = 1.
void ResistorFunction(int32_t wantDerivs, double, const double* const* params, double* Z, double* const* dZ)
{
    Z[0] = *params[0];
    Z[1] = 0.0;
    if (wants(wantDerivs)) {
        dZ[0][0] = 1.0;
        dZ[0][1] = 0.0;
    }
}

void VoightFunction(int32_t wantDerivs, double freqHz, const double* const* params, double* Z, double* const* dZ)
{
    const double w = TwoPi * freqHz;
    const double rv = *params[0], tau = *params[1];
    // Z = Rv / (1 + j w tau) split into parts with d = w tau: for d = 1, f = 2 and Z = Rv/2 - j
    // Rv/2.
    const double d = w * tau, f = 1.0 + d * d;
    Z[0] = rv / f;
    Z[1] = -d * rv / f;
    if (wants(wantDerivs)) {
        dZ[0][0] = 1.0 / f;
        dZ[0][1] = -d / f;
        // dZ/dtau: the real part -2 d w Rv / f^2, and the imaginary part -Rv d / f differentiated
        // to Rv w (d^2 - 1) / f^2.
        const double g = rv * w / (f * f);
        dZ[1][0] = -2.0 * d * g;
        dZ[1][1] = g * (d * d - 1.0);
    }
}

// One constant-phase element 1/(Yo (jw)^a) added into Z, its derivatives into dYo and da.
void addCpe(double w, double yo, double a, double* Z, double* dYo, double* da)
{
    // 1/(Yo (jw)^a) = w^-a (cos(a pi/2) - j sin(a pi/2)) / Yo; adding into Z lets two elements sum
    // in series.
    const double g = std::pow(w, -a), c = std::cos(a * Pi / 2), s = std::sin(a * Pi / 2);
    Z[0] += g * c / yo;
    Z[1] -= g * s / yo;
    if (dYo) {
        const double lnw = std::log(w), h = g / yo;
        dYo[0] = -g * c / (yo * yo);
        dYo[1] = g * s / (yo * yo);
        // Both factors w^-a and the angle a pi/2 depend on a, giving the ln w and pi/2 terms.
        da[0] = h * (-c * lnw - s * Pi / 2);
        da[1] = h * (s * lnw - c * Pi / 2);
    }
}

void JonscherFunction(int32_t wantDerivs, double freqHz, const double* const* params, double* Z,
                      double* const* dZ)
{
    const double w = TwoPi * freqHz;
    const bool d = wants(wantDerivs);
    // Cleared first because addCpe only adds; derivative slots are read only when asked for, and a
    // null dYo tells addCpe to skip them.
    Z[0] = Z[1] = 0.0;
    addCpe(w, *params[0], *params[1], Z, d ? dZ[0] : nullptr, d ? dZ[1] : nullptr);
    addCpe(w, *params[2], *params[3], Z, d ? dZ[2] : nullptr, d ? dZ[3] : nullptr);
}

} // namespace

ZELVAN_COMPONENT_EXPORT const uint32_t ComponentLibVersion = ZELVAN_COMPONENT_CONTRACT_VERSION;

// ParamCount matches the number of Params entries, the empty record ends the table, and each
// BitmapId has an entry in ComponentBitmaps.
ZELVAN_COMPONENT_EXPORT const ComponentRecord ComponentLib[] = {
    {"Resistor", 1, ResistorFunction, {&ParamR}, 107, 1},
    {"Voight", 2, VoightFunction, {&ParamRv, &ParamTau}, 106, 1},
    {"Jonscher", 4, JonscherFunction, {&ParamYo1, &ParamA1, &ParamYo2, &ParamA2}, 104, 1},
    {},
};

ZELVAN_COMPONENT_EXPORT const ComponentBitmap ComponentBitmaps[] = {
    {104, sizeof Bitmap104, Bitmap104},
    {106, sizeof Bitmap106, Bitmap106},
    {107, sizeof Bitmap107, Bitmap107},
    {},
};
