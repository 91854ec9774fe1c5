#include "ZelvanTrace.h"

#include "AutomationError.h"
#include "MemberCall.h"
#include "PropertyBag.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanChart.h"
#include "ZelvanObjects.h"
#include "ZelvanTable.h"
#include "modUtilities.h"

#include <QJSEngine>
#include <memory>

using namespace BagValue;

namespace {

QString textOf(const QObject* object, const char* member)
{
    const MemberCall::Result r = MemberCall::get(const_cast<QObject*>(object), QString::fromLatin1(member));
    return r.ok() ? r.value.toString() : QString();
}

// Takes a style object read from the bag in place of the trace's own; anything else keeps the own one.
template <typename T>
void replaceStyle(QObject* trace, T*& slot, QObject* read)
{
    auto* style = qobject_cast<T*>(read);
    if (!style) {
        delete read;
        return;
    }
    style->setParent(trace);
    delete slot;
    slot = style;
}

} // namespace

ZelvanTrace::ZelvanTrace(QObject* parent)
    : QObject(parent), m_table(new ZelvanTable(this)), m_markers(new TraceMarkers(this)),
      m_markersY2(new TraceMarkers(this)), m_lines(new TraceLines(this)), m_linesY2(new TraceLines(this))
{
}

ZelvanTrace::~ZelvanTrace() = default;

QObject* ZelvanTrace::markersObject() const { return m_markers; }
QObject* ZelvanTrace::markersY2Object() const { return m_markersY2; }
QObject* ZelvanTrace::linesObject() const { return m_lines; }
QObject* ZelvanTrace::linesY2Object() const { return m_linesY2; }

void ZelvanTrace::setDataSource(QObject* table)
{
    if (table == m_table)
        return;
    if (m_table && m_table->parent() == this)
        delete m_table.data();
    m_table = table;
    if (table && !table->parent())
        QJSEngine::setObjectOwnership(table, QJSEngine::CppOwnership);
}

QObject* ZelvanTrace::DataSource()
{
    if (!m_table && !m_dataSourceKey.isEmpty() && m_owner)
        if (ZelvanObjects* objects = m_owner->documentObjects())
            m_table = objects->ItemObject(m_dataSourceKey);
    return m_table;
}

QString ZelvanTrace::file() const
{
    if (!m_table)
        throw AutomationError(QStringLiteral("Object variable not set."), QStringLiteral("Trace.file"), 91);
    return modUtilities::FileFromDataSourceKey(textOf(m_table, "Tag"));
}

QString ZelvanTrace::keyOfTable(const QObject* table)
{
    const QString parent = textOf(table, "Parent");
    const QString tag = textOf(table, "Tag");
    return modUtilities::DocumentKey(parent, tag);
}

bool ZelvanTrace::documentHas(const QString& key) const
{
    if (key.isEmpty() || !m_owner)
        return false;
    ZelvanObjects* objects = m_owner->documentObjects();
    return objects && objects->lookup(key) != nullptr;
}

void ZelvanTrace::writeBag(PropertyBag& bag) const
{
    bag.write(QStringLiteral("XColumn"), i16(m_xColumn), i16(0));
    bag.write(QStringLiteral("YColumn"), i16(m_yColumn), i16(0));
    bag.write(QStringLiteral("Y2Column"), i16(m_y2Column), i16(0));
    // The table travels whole unless the document keeps it under the key the trace was read with. A trace
    // whose table is not found keeps its key, so that a later load can still find the table.
    if (m_table && !documentHas(m_dataSourceKey))
        bag.writeObject(QStringLiteral("DataSource"), m_table);
    bag.write(QStringLiteral("DataSourceTag"), m_table ? keyOfTable(m_table) : m_dataSourceKey, QString());
    bag.write(QStringLiteral("Visible"), m_visible, false);
    bag.write(QStringLiteral("LegendText"), m_legendText, QString());
    // Stored unless it is the text the reader gives a trace without one, so that an empty or own Y2 legend
    // comes back as it was.
    bag.write(QStringLiteral("LegendTextY2"), m_legendTextY2, QStringLiteral("Y2 - ") + m_legendText);
    bag.write(QStringLiteral("Category"), i32(m_category), i32(0));
    bag.writeObject(QStringLiteral("Markers"), m_markers);
    bag.writeObject(QStringLiteral("MarkersY2"), m_markersY2);
    bag.writeObject(QStringLiteral("Lines"), m_lines);
    bag.writeObject(QStringLiteral("LinesY2"), m_linesY2);
    bag.write(QStringLiteral("Gallery"), i32(m_gallery), i32(tgLines));
    bag.write(QStringLiteral("GalleryY2"), i32(m_galleryY2), i32(tgLines));
}

void ZelvanTrace::readBag(const PropertyBag& bag)
{
    m_xColumn = qint16(bag.read(QStringLiteral("XColumn"), i16(0)).toInt());
    m_yColumn = qint16(bag.read(QStringLiteral("YColumn"), i16(0)).toInt());
    m_y2Column = qint16(bag.read(QStringLiteral("Y2Column"), i16(0)).toInt());
    std::unique_ptr<QObject> stored(bag.readObject(QStringLiteral("DataSource")));
    setDataSource(nullptr);
    if (stored) {
        stored->setParent(this);
        m_table = stored.release();
    }
    m_dataSourceKey = bag.read(QStringLiteral("DataSourceTag"), QString()).toString();
    m_visible = bag.read(QStringLiteral("Visible"), false).toBool();
    m_legendText = bag.read(QStringLiteral("LegendText"), QString()).toString();
    m_legendTextY2 = bag.read(QStringLiteral("LegendTextY2"), QStringLiteral("Y2 - ") + m_legendText).toString();
    m_category = bag.read(QStringLiteral("Category"), i32(0)).toInt();
    replaceStyle(this, m_markers, bag.readObject(QStringLiteral("Markers")));
    replaceStyle(this, m_markersY2, bag.readObject(QStringLiteral("MarkersY2")));
    replaceStyle(this, m_lines, bag.readObject(QStringLiteral("Lines")));
    replaceStyle(this, m_linesY2, bag.readObject(QStringLiteral("LinesY2")));
    m_gallery = bag.read(QStringLiteral("Gallery"), i32(tgLines)).toInt();
    m_galleryY2 = bag.read(QStringLiteral("GalleryY2"), i32(tgLines)).toInt();
}
