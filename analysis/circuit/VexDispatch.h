#pragma once
// The circuit fits (the Levenberg-Marquardt and simplex loops, their linear algebra, the elements, the
// model's evaluation and the chi-square sums) are built twice from one body: VEX-encoded (AVX2 without
// FMA, so that every result is bit for bit the baseline's) and for the baseline x86-64; the VEX build
// runs where the processor has AVX2.
//
// Code built for SSE pays on every instruction while other code has left the upper halves of the vector
// registers in use. The C library's AVX-512 memset and memcpy work in registers 16 to 31 and leave them
// in use, and they run inside the fits (every vector and matrix copied or cleared); VZEROUPPER cannot undo
// it, since it leaves those registers as they are. VEX-encoded code does not pay, whatever state it finds, and
// the C library's pow, log, sin and cos are VEX-encoded themselves (all but the few instructions of the
// pow and log wrappers). So the fits keep their speed whatever ran before or between them, whichever
// compiler and optimisation level built them: the two builds come from the function attribute below,
// which GCC and clang both honour, and every helper of ours a body runs is inlined into it by force.
//
// A dispatched function is written as an inline body `<name>Body` and declared with VEX_DISPATCHED,
// which defines `<name>` to run the body's VEX build when enabled() and its baseline build otherwise.
// Every helper a body calls that computes in floating point is VEX_INLINE (always_inline: the build
// fails where it cannot be inlined) or dispatched itself; what is left out of line runs as baseline code
// (bench/circuits/sse_count.py counts what a fit runs of it).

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
