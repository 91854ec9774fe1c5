/*
 * Keeps the program's single current ShellContext in a file-local pointer that setCurrent
 * replaces.
 */
#include "ShellContext.h"

namespace {
ShellContext* g_current = nullptr;
}

ShellContext* ShellContext::current()
{
    return g_current;
}

void ShellContext::setCurrent(ShellContext* context)
{
    g_current = context;
}
