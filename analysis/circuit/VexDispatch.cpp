#include "VexDispatch.h"

namespace VexDispatch {

bool available()
{
#if defined(__x86_64__) && defined(__GNUC__)
    // The test also checks that the operating system saves the upper halves of the registers. It runs
    // while the libraries' globals are set up, so the processor's description is read first.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool detail::useVex = available();

void setEnabled(bool vex) { detail::useVex = vex && available(); }

} // namespace VexDispatch
