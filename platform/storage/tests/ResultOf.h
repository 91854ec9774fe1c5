#pragma once
#include "AutomationError.h"

// The number an operation threw as AutomationError (0 when it threw nothing).
template <typename F>
qint32 resultOf(F&& f)
{
    try {
        f();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}
