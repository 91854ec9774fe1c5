#include "CircuitFitClasses.h"

#include "AnalysisFrame.h"
#include "ZelvanEisFit.h"
#include "ZelvanSimplexFit.h"

void registerCircuitFitClasses()
{
    ClassRegistry& registry = ClassRegistry::instance();
    registry.add(AnalysisFrame::classInfo<ZelvanEisFit>(QStringLiteral("ZelvanEisFit"), ZelvanEisFit::ClassId));
    registry.add(
        AnalysisFrame::classInfo<ZelvanSimplexFit>(QStringLiteral("ZelvanSimplexFit"), ZelvanSimplexFit::ClassId));
}

namespace {
const bool registered = (registerCircuitFitClasses(), true);
} // namespace
