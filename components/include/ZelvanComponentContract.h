#pragma once
// The binary contract between circuit-element tables and their users: the analysis library's built-in
// element table, the plug-in libraries of the "Extended Components" folder and the model editor.
// Native 64-bit layout; the version symbol tells a loader which layout a plug-in was built against.
#include <cstddef>
#include <cstdint>

// Raise when the layout of ComponentRecord or ParamRecord changes.
#define ZELVAN_COMPONENT_CONTRACT_VERSION 1u

extern "C" {

// The impedance evaluator of one element. params[i] points to the value of parameter i; Z receives
// (real, imaginary); dZ[i] points to the pair receiving dZ/d(parameter i). Derivatives are written only
// when the low byte of wantDerivs is nonzero and the element is LM-compatible. dZ has
// ComponentMaxParams slots, null past the element's last parameter.
typedef void (*ComponentFunction)(int32_t wantDerivs, double freqHz, const double* const* params, double* Z,
                                  double* const* dZ);

enum : uint32_t {
    ComponentNameSize = 12,   // NUL-terminated, at most ComponentNameMax characters
    ComponentNameMax = 8,
    ComponentMaxParams = 10,
    ParamNameSize = 10,       // NUL-terminated, at most 9 characters
    ParamUnitsSize = 26,      // NUL-terminated, at most 25 characters
};

// One parameter descriptor: default name, units and default limits.
struct ParamRecord
{
    char Name[ParamNameSize];
    char Units[ParamUnitsSize];
    char UnitsNormalized[ParamUnitsSize];
    uint8_t ULTest;   // nonzero: upper limit enabled by default
    uint8_t Pad1;
    double ULValue;
    uint8_t LLTest;   // nonzero: lower limit enabled by default
    uint8_t Pad2[7];
    double LLValue;
};

// One element. A table of these ends with a record whose ParamCount is 0.
struct ComponentRecord
{
    char Name[ComponentNameSize];
    uint32_t ParamCount;                           // 1..10; 0 ends the table
    ComponentFunction Function;
    const ParamRecord* Params[ComponentMaxParams]; // parameter descriptors in parameter order, unused null
    uint32_t BitmapId;
    uint32_t LMCompatible;                         // low byte 1: Function supplies analytic derivatives
};

// A plug-in's picture of an element: a complete BMP file (64 x 32 pixels, 4 bits per pixel).
struct ComponentBitmap
{
    uint32_t BitmapId;  // 0 ends the table
    uint32_t ByteCount;
    const unsigned char* Bytes;
};

} // extern "C"

static_assert(sizeof(void*) == 8, "the component contract is laid out for 64-bit processes");
static_assert(offsetof(ParamRecord, Name) == 0);
static_assert(offsetof(ParamRecord, Units) == 10);
static_assert(offsetof(ParamRecord, UnitsNormalized) == 36);
static_assert(offsetof(ParamRecord, ULTest) == 62);
static_assert(offsetof(ParamRecord, ULValue) == 64);
static_assert(offsetof(ParamRecord, LLTest) == 72);
static_assert(offsetof(ParamRecord, LLValue) == 80);
static_assert(sizeof(ParamRecord) == 88);
static_assert(offsetof(ComponentRecord, Name) == 0);
static_assert(offsetof(ComponentRecord, ParamCount) == 12);
static_assert(offsetof(ComponentRecord, Function) == 16);
static_assert(offsetof(ComponentRecord, Params) == 24);
static_assert(offsetof(ComponentRecord, BitmapId) == 104);
static_assert(offsetof(ComponentRecord, LMCompatible) == 108);
static_assert(sizeof(ComponentRecord) == 112);
static_assert(sizeof(ComponentBitmap) == 16);

// Names of the symbols a plug-in exports (and nothing else):
//   const ComponentRecord ComponentLib[]      the element table, ended by a record with ParamCount 0
//   const uint32_t ComponentLibVersion        ZELVAN_COMPONENT_CONTRACT_VERSION
//   const ComponentBitmap ComponentBitmaps[]  the element pictures, ended by BitmapId 0 (optional)
#define ZELVAN_COMPONENT_LIB_SYMBOL "ComponentLib"
#define ZELVAN_COMPONENT_VERSION_SYMBOL "ComponentLibVersion"
#define ZELVAN_COMPONENT_BITMAPS_SYMBOL "ComponentBitmaps"

// For a plug-in's definitions: extern "C", visible, and (being const) given external linkage by "extern".
#define ZELVAN_COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))
