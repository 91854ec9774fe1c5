/*
 * Builds a grid of parameter views, one row per sample kind, each bound to a sample data object.
 * For each entry of sampleLines the constructor creates the data object from the registry under
 * "ZelvanQuilletObjects.<kind>.1" and fills it from the line's fields with Initialize. It then
 * creates two views of that same object through createView: column 0 enabled, column 1 with
 * Enabled false. The objects and views are parented to the gallery, which owns them, and are also
 * kept in maps keyed by kind for lookup.
 */
#include "ViewGallery.h"

#include "ClassRegistry.h"
#include "QuilletClasses.h"
#include "ZelvanDataObject.h"
#include "ZelvanView.h"

#include <QGridLayout>
#include <QLabel>

namespace {

struct SampleLine
{
    const char* kind;
    QStringList fields; // the parameter's name, the value fields and the trailing empty field
};

// Built once, on the first call. kinds() and the constructor both walk this list, so the kinds
// list and the grid rows come out in the same order.
const QList<SampleLine>& sampleLines()
{
    static const QList<SampleLine> lines{
        {"ZelvanPoten", {"VINIT", "-0.5", "T", "Initial &E (V)", ""}},
        {"ZelvanQuant", {"AREA", "1.5", "Sample &Area (cm²)", ""}},
        {"ZelvanIQuant", {"CYCLES", "3", "&Cycles", ""}},
        {"ZelvanLabel", {"TITLE", "Polarization Resistance", "&Title", ""}},
        {"ZelvanStatic", {"ELECTRODE", "Working electrode: Pt disk, 5 mm", "Electrode", ""}},
        {"ZelvanSelector", {"MODE", "2", "&Mode", ""}},
        {"ZelvanToggle", {"IRCOMP", "T", "IR C&ompensation", ""}},
        {"ZelvanOneParam", {"FILTER", "T", "60", "&Line Filter", "Hz", ""}},
        {"ZelvanTwoParam", {"LIMITS", "T", "0.1", "2500", "Current &Limits", "mA", "mV", ""}},
        {"ZelvanMltParam", {"DELAY", "1", "12.5", "&Delay", "Time", "s", ""}},
        {"ZelvanDropdown", {"PSTAT", "0", "&Potentiostat", "REF600 #12345", ""}},
        {"ZelvanVarUnits", {"SCANRATE", "0.005", "V/s", "5", "mV/s", "&Scan Rate", ""}},
        {"ZelvanAeSelect", {"CHANNELS", "0x05", "T", "S&ync", "C&hannels", ""}},
        {"ZelvanNotes",
         {"NOTES", "Sample polished to 0.05 µm alumina.\nAerated 3.5 % NaCl, 25 °C.\nRest 1 h before the scan.", "&Notes",
          ""}},
    };
    return lines;
}

// The view class is the one registered under the ProgID that quilletViewProgId derives from the
// object's own ProgID. qobject_cast yields null if the created object is not a ZelvanView.
ZelvanView* createView(const ZelvanDataObject* object)
{
    QObject* created = ClassRegistry::instance().create(quilletViewProgId(object->progId()));
    return qobject_cast<ZelvanView*>(created);
}

} // namespace

QStringList ViewGallery::kinds()
{
    QStringList names;
    for (const SampleLine& line : sampleLines())
        names << QString::fromLatin1(line.kind);
    return names;
}

ViewGallery::ViewGallery(QWidget* parent) : QWidget(parent)
{
    // Registration has to come before the registry lookups below, which create every object and
    // view by ProgID.
    registerQuilletClasses();
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(QStringLiteral("<b>Enabled</b>"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("<b>Read-only (Enabled = False)</b>"), this), 0, 1);

    // Row 0 holds the column headings, so the fourteen sample kinds fill rows 1 to 14.
    int row = 1;
    for (const SampleLine& line : sampleLines()) {
        const QString kind = QString::fromLatin1(line.kind);
        auto* object = qobject_cast<ZelvanDataObject*>(
            ClassRegistry::instance().create(QStringLiteral("ZelvanQuilletObjects.%1.1").arg(kind)));
        object->setParent(this);
        object->Initialize(line.fields);
        m_objects.insert(kind, object);
        for (bool readOnly : {false, true}) {
            ZelvanView* view = createView(object);
            view->setParent(this);
            view->setDataSource(object);
            view->setProperty("Enabled", !readOnly);
            // Pinned to the size hint so the grid cannot stretch a view beyond its natural size.
            view->setFixedSize(view->sizeHint());
            grid->addWidget(view, row, readOnly ? 1 : 0, Qt::AlignLeft | Qt::AlignTop);
            (readOnly ? m_readOnlyViews : m_views).insert(kind, view);
        }
        ++row;
    }
    // The empty row after the last kind (row 15) takes all spare height, which keeps the rows
    // packed at the top.
    grid->setRowStretch(row, 1);
}
