#pragma once
// The hot numerics of the circuit fits (the elements, the model's evaluation, the chi-square sums) are
// built twice from one body: VEX-encoded (AVX2 without FMA, so that every result is bit for bit the
// baseline's) and for the baseline x86-64; the VEX build runs where the processor has AVX2.
//
// Code built for SSE pays on every instruction while other code (an AVX-512 routine of the C library,
// say) has left the upper halves of the vector registers in use, and the C library's own pow, log and
// sin are VEX-encoded; VEX-encoded code does not pay, whatever state it finds. So the fits keep their
// speed whatever ran before them in the process, whichever compiler built them: both builds are made by
// the function attribute below, which GCC and clang honour alike at every optimisation level.
//
// A dispatched function is written as an inline body `<name>Body` and declared with VEX_DISPATCHED,
// which defines `<name>` to run the body's VEX build when enabled() and its baseline build otherwise.
// Helpers a body calls must be inline too (always_inline where the compiler might not inline them), or
// they run as baseline code.

namespace VexDispatch {

namespace detail {
extern bool useVex;
}

// Does the processor run the VEX builds (AVX2, with the operating system keeping its state)?
bool available();

// Are the VEX builds in use? True where available.
inline bool enabled() { return detail::useVex; }

// Chooses the builds: the VEX ones only where available. For tests that compare the two.
void setEnabled(bool vex);

} // namespace VexDispatch

#if defined(__x86_64__) && defined(__GNUC__) // GCC and clang
#define VEX_TARGET [[gnu::target("avx2")]]
#define VEX_DISPATCHED(ret, name, params, args)                                                        \
    namespace {                                                                                        \
    VEX_TARGET ret name##Vex params { return name##Body args; }                                        \
    ret name##Baseline params { return name##Body args; }                                              \
    }                                                                                                  \
    ret name params { return VexDispatch::enabled() ? name##Vex args : name##Baseline args; }
#else
#define VEX_TARGET
#define VEX_DISPATCHED(ret, name, params, args)                                                        \
    ret name params { return name##Body args; }
#endif

// Marks a body or helper that must be inlined into both builds.
#define VEX_INLINE [[gnu::always_inline]] inline
