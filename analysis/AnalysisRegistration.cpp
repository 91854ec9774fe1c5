#include "AnalysisRegistration.h"

#include "AnalysisFrame.h"
#include "ZelvanBackgroundSubtract.h"
#include "ZelvanELogIFit.h"
#include "ZelvanFFT.h"
#include "ZelvanInterpolator.h"
#include "ZelvanKramersKronig.h"
#include "ZelvanLinFit.h"
#include "ZelvanSGFilter.h"
#include "ZelvanSWFilter.h"
#include "ZelvanTafelFit.h"

using AnalysisFrame::classInfo;

void registerAnalysisClasses()
{
    static const ClassRegistration registration{
        classInfo<ZelvanInterpolator>(ZelvanInterpolator::ClassName, "{F54A982E-6F8F-11D4-BF42-00609737B5E5}"),
        classInfo<ZelvanBackgroundSubtract>(ZelvanBackgroundSubtract::ClassName,
                                            "{993EB14A-71BC-11D4-BF42-00609737B5E5}"),
        classInfo<ZelvanLinFit>(ZelvanLinFit::ClassName, "{55B9EC66-1413-411C-9FD5-19B7827D2924}"),
        classInfo<ZelvanSGFilter>(ZelvanSGFilter::ClassName, "{4210F64E-31D2-4EAB-B9AB-F924845EFC79}"),
        classInfo<ZelvanSWFilter>(ZelvanSWFilter::ClassName, "{E136EDE2-47B8-42EC-99A8-119AFB25CA75}"),
        classInfo<ZelvanTafelFit>(ZelvanTafelFit::ClassName, "{E60DB279-738A-4D78-A82C-3782604FC357}"),
        classInfo<ZelvanELogIFit>(ZelvanELogIFit::ClassName, "{2EAB9922-FB45-11D4-A1A3-00609737B5E5}"),
        classInfo<ZelvanFFT>(ZelvanFFT::ClassName, "{ADEC7744-EEB0-430E-9B01-3245344DD7D0}"),
        classInfo<ZelvanKramersKronig>(ZelvanKramersKronig::ClassName, "{A7D2B4BC-AA05-4132-BC0B-2F9ACD0A3F8D}"),
    };
}

namespace {
// The classes are registered when the library is loaded.
const bool registeredAtLoad = (registerAnalysisClasses(), true);
} // namespace
