#include "VexDispatch.h"

namespace VexDispatch {

bool available()
{
#if defined(__x86_64__) && defined(__GNUC__)
    // GCC's test also checks that the operating system saves the upper halves of the registers.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool detail::useVex = available();

void setEnabled(bool vex) { detail::useVex = vex && available(); }

} // namespace VexDispatch
