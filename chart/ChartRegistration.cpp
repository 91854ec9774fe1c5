// The chart's creatable classes and their identifiers.
#include "StoredChartControl.h"
#include "ChartRendering.h"
#include "ClassRegistry.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanCurveSelector.h"
#include "ZelvanFit.h"
#include "ZelvanFits.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanPeak.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegion.h"
#include "ZelvanRegions.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

namespace {
QString progIdOf(const char* className) { return QStringLiteral("ZelvanOrvalis.") + QString::fromLatin1(className); }
} // namespace

const QString ZelvanChart::ProgId = progIdOf("ZelvanChart");
const QString ZelvanChart::ControlProgId = QStringLiteral("ChartFX.Chart.4");
const QUuid ZelvanChart::ClassId{QStringLiteral("{cdabee1b-2803-489a-9e7d-d6facdbf2a8d}")};
const QString ZelvanAxis::ProgId = progIdOf("ZelvanAxis");
const QUuid ZelvanAxis::ClassId{QStringLiteral("{c461dd30-2902-40d4-8294-6335c63b3666}")};
const QString ZelvanTrace::ProgId = progIdOf("ZelvanTrace");
const QUuid ZelvanTrace::ClassId{QStringLiteral("{45085948-6d81-4c86-9669-fae96d89532f}")};
const QString TraceMarkers::ProgId = progIdOf("TraceMarkers");
const QUuid TraceMarkers::ClassId{QStringLiteral("{875f8f79-f34d-4842-b016-5d6f9f9400d8}")};
const QString TraceLines::ProgId = progIdOf("TraceLines");
const QUuid TraceLines::ClassId{QStringLiteral("{fa888f7a-7d83-4cef-af99-109d791d09fb}")};
const QString ZelvanLine::ProgId = progIdOf("ZelvanLine");
const QUuid ZelvanLine::ClassId{QStringLiteral("{9d74cef6-b186-4533-9402-a4a058dad970}")};
const QString ZelvanPeak::ProgId = progIdOf("ZelvanPeak");
const QUuid ZelvanPeak::ClassId{QStringLiteral("{23769304-56d3-4390-8c07-aac8bf4adc2e}")};
const QString ZelvanFit::ProgId = progIdOf("ZelvanFit");
const QUuid ZelvanFit::ClassId{QStringLiteral("{83e440d1-6d45-4aed-a07a-71f2c936d4d8}")};
const QString ZelvanRegion::ProgId = progIdOf("ZelvanRegion");
const QUuid ZelvanRegion::ClassId{QStringLiteral("{3b0fe130-d72a-443a-8418-3a2b8a88f3ac}")};
const QString ZelvanCurveSelector::ProgId = progIdOf("ZelvanCurveSelector");
const QUuid ZelvanCurveSelector::ClassId{QStringLiteral("{1ad306a2-6d18-465a-aef4-f0441e76dd13}")};
const QString ZelvanTraces::ProgId = progIdOf("ZelvanTraces");
const QString ZelvanLines::ProgId = progIdOf("ZelvanLines");
const QString ZelvanPeaks::ProgId = progIdOf("ZelvanPeaks");
const QString ZelvanFits::ProgId = progIdOf("ZelvanFits");
const QString ZelvanRegions::ProgId = progIdOf("ZelvanRegions");

namespace {

template <typename T>
ClassInfo classInfo(const QString& progId, const QUuid& classId)
{
    return ClassInfo{progId + QStringLiteral(".1"), progId, classId, [] { return new T; }};
}

} // namespace

void registerChartClasses()
{
    // A chart placed on a page draws on the chart control the page made for it.
    static const bool linked = [] {
        ZelvanChart::setLinkFactory(ChartRendering::factory());
        return true;
    }();
    Q_UNUSED(linked);
    static const ClassRegistration registration{
        classInfo<ZelvanChart>(ZelvanChart::ProgId, ZelvanChart::ClassId),
        {ZelvanChart::ControlProgId, ZelvanChart::ControlProgId, StoredChartControl::ClassId,
         [] { return new StoredChartControl; }},
        classInfo<ZelvanAxis>(ZelvanAxis::ProgId, ZelvanAxis::ClassId),
        classInfo<ZelvanTrace>(ZelvanTrace::ProgId, ZelvanTrace::ClassId),
        classInfo<TraceMarkers>(TraceMarkers::ProgId, TraceMarkers::ClassId),
        classInfo<TraceLines>(TraceLines::ProgId, TraceLines::ClassId),
        classInfo<ZelvanLine>(ZelvanLine::ProgId, ZelvanLine::ClassId),
        classInfo<ZelvanPeak>(ZelvanPeak::ProgId, ZelvanPeak::ClassId),
        classInfo<ZelvanFit>(ZelvanFit::ProgId, ZelvanFit::ClassId),
        classInfo<ZelvanRegion>(ZelvanRegion::ProgId, ZelvanRegion::ClassId),
        classInfo<ZelvanCurveSelector>(ZelvanCurveSelector::ProgId, ZelvanCurveSelector::ClassId),
        classInfo<ZelvanTraces>(ZelvanTraces::ProgId, QUuid(QStringLiteral("{0fa56fdd-16e5-4e89-8023-1400a56ed183}"))),
        classInfo<ZelvanLines>(ZelvanLines::ProgId, QUuid(QStringLiteral("{ce24a9f1-ac1a-4b83-aea8-aea16bd3c0f2}"))),
        classInfo<ZelvanPeaks>(ZelvanPeaks::ProgId, QUuid(QStringLiteral("{518174ca-1429-4d58-b9b7-f2a4240f74d5}"))),
        classInfo<ZelvanFits>(ZelvanFits::ProgId, QUuid(QStringLiteral("{e57b67a0-2d4b-4b9d-947d-d98a209bdf52}"))),
        classInfo<ZelvanRegions>(ZelvanRegions::ProgId, QUuid(QStringLiteral("{522ab642-6e40-4e7b-93aa-5fc8c7e44e6f}")))};
}

namespace {
const struct ChartRegistration
{
    ChartRegistration() { registerChartClasses(); }
} chartRegistration;
} // namespace
