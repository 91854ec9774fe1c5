// Plug-ins with broken element tables, one per BAD_* definition, for the plug-in scan's checks.
#include "ZelvanComponentContract.h"

namespace {
[[maybe_unused]] void Evaluator(int32_t, double, const double* const* p, double* Z, double* const*)
{
    Z[0] = *p[0];
    Z[1] = 0.0;
}
[[maybe_unused]] const ParamRecord Param{"R", "ohm", "ohm", 0, 0, 0.0, 1, {}, 0.0};
} // namespace

#if defined(BAD_TOO_MANY)
ZELVAN_COMPONENT_EXPORT const uint32_t ComponentLibVersion = ZELVAN_COMPONENT_CONTRACT_VERSION;
#define R(n) {"Big" #n, 1, Evaluator, {&Param}, 1, 1}
ZELVAN_COMPONENT_EXPORT const ComponentRecord ComponentLib[] = {
    R(0),  R(1),  R(2),  R(3),  R(4),  R(5),  R(6),  R(7),  R(8),  R(9),  R(10), R(11), R(12), R(13), R(14),
    R(15), R(16), R(17), R(18), R(19), R(20), R(21), R(22), R(23), R(24), R(25), R(26), R(27), R(28), R(29),
    R(30), R(31), R(32), R(33), R(34), R(35), R(36), R(37), R(38), R(39), R(40), R(41), {}};
#elif defined(BAD_NO_TERMINATOR)
ZELVAN_COMPONENT_EXPORT const uint32_t ComponentLibVersion = ZELVAN_COMPONENT_CONTRACT_VERSION;
ZELVAN_COMPONENT_EXPORT const ComponentRecord ComponentLib[] = {{"NoEnd", 1, Evaluator, {&Param}, 1, 1}};
#elif defined(BAD_LONG_NAME)
ZELVAN_COMPONENT_EXPORT const uint32_t ComponentLibVersion = ZELVAN_COMPONENT_CONTRACT_VERSION;
ZELVAN_COMPONENT_EXPORT const ComponentRecord ComponentLib[] = {{"NineChars", 1, Evaluator, {&Param}, 1, 1}, {}};
#elif defined(BAD_PARAM_COUNT)
ZELVAN_COMPONENT_EXPORT const uint32_t ComponentLibVersion = ZELVAN_COMPONENT_CONTRACT_VERSION;
ZELVAN_COMPONENT_EXPORT const ComponentRecord ComponentLib[] = {{"TwoP", 2, Evaluator, {&Param}, 1, 1}, {}};
#elif defined(BAD_VERSION)
ZELVAN_COMPONENT_EXPORT const uint32_t ComponentLibVersion = ZELVAN_COMPONENT_CONTRACT_VERSION + 1;
ZELVAN_COMPONENT_EXPORT const ComponentRecord ComponentLib[] = {{"Vers", 1, Evaluator, {&Param}, 1, 1}, {}};
#elif defined(BAD_NO_TABLE)
ZELVAN_COMPONENT_EXPORT const uint32_t ComponentLibVersion = ZELVAN_COMPONENT_CONTRACT_VERSION;
ZELVAN_COMPONENT_EXPORT void Unrelated() {}
#elif defined(GOOD_SMALL)
ZELVAN_COMPONENT_EXPORT const uint32_t ComponentLibVersion = ZELVAN_COMPONENT_CONTRACT_VERSION;
ZELVAN_COMPONENT_EXPORT const ComponentRecord ComponentLib[] = {{"Zsmall", 1, Evaluator, {&Param}, 1, 1}, {}};
#endif
