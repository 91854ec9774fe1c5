#pragma once
#include <cstdint>

// The failure codes that travel inside the circuit numerics; each fit maps them to its messages.
namespace CircuitFault {
constexpr uint32_t BadParameterValue = 0xE0000001;
constexpr uint32_t BadLockFlag = 0xE0000002;
constexpr uint32_t PivotUsedTwice = 0xE0000003;
constexpr uint32_t ZeroPivot = 0xE0000004;
constexpr uint32_t Aborted = 0xE0000005;
constexpr uint32_t CorruptModel = 0xE0000006;
constexpr uint32_t InvalidStart = 0xE0000007;
constexpr uint32_t MathError = 0xE0000008;
} // namespace CircuitFault

// Thrown by the numerics, caught by the member that runs the work.
struct CircuitFaultError
{
    uint32_t code;
};

[[noreturn]] inline void raiseCircuitFault(uint32_t code)
{
    throw CircuitFaultError{code};
}
