#pragma once
#include <QtGlobal>

// Registers ZelvanEisFit and ZelvanSimplexFit by ProgID (done when the library loads; repeating is harmless).
Q_DECL_EXPORT void registerCircuitFitClasses();
