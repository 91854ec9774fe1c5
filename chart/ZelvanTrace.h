#pragma once
#include "ZelvanChart.h"
#include "BagPersistable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

class TraceLines;
class TraceMarkers;

// One plotted curve of a chart: a data table with the column numbers of its X, Y and (optionally) Y2 values,
// legend texts, visibility, a category, the marker and line styles of its two curves and their galleries.
// A trace read from a document finds its table again by the stored data-source key on first use.
class ZelvanTrace : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(int XColumn READ XColumn WRITE setXColumn)
    Q_PROPERTY(QString LegendText READ LegendText WRITE setLegendText)
    Q_PROPERTY(QString LegendTextY2 READ LegendTextY2 WRITE setLegendTextY2)
    Q_PROPERTY(int YColumn READ YColumn WRITE setYColumn)
    Q_PROPERTY(int Y2Column READ Y2Column WRITE setY2Column)
    Q_PROPERTY(QObject* DataSource READ DataSource WRITE setDataSource)
    Q_PROPERTY(QString file READ file)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
    Q_PROPERTY(int Category READ Category WRITE setCategory)
    Q_PROPERTY(QObject* Markers READ markersObject)
    Q_PROPERTY(QObject* MarkersY2 READ markersY2Object)
    Q_PROPERTY(QObject* Lines READ linesObject)
    Q_PROPERTY(QObject* LinesY2 READ linesY2Object)
    Q_PROPERTY(int Gallery READ Gallery WRITE setGallery)
    Q_PROPERTY(int GalleryY2 READ GalleryY2 WRITE setGalleryY2)

public:
    // TraceCategory bit flags.
    enum TraceCategory {
        scNormal = 256, scOverlay = 512, scLine = 1024, scFit = 2048, scModified = 4096, scCustom1 = 8192,
        scCustom2 = 16384
    };
    Q_ENUM(TraceCategory)
    // TraceGallery: the one value the chart relies on.
    enum TraceGallery { tgLines = 1 };
    Q_ENUM(TraceGallery)

    static const QString ProgId; // "ZelvanOrvalis.ZelvanTrace"
    static const QUuid ClassId;

    explicit ZelvanTrace(QObject* parent = nullptr);
    ~ZelvanTrace() override;

    int XColumn() const { return m_xColumn; }
    void setXColumn(int v) { m_xColumn = qint16(v); }
    int YColumn() const { return m_yColumn; }
    void setYColumn(int v) { m_yColumn = qint16(v); }
    int Y2Column() const { return m_y2Column; }
    void setY2Column(int v) { m_y2Column = qint16(v); }
    QString LegendText() const { return m_legendText; }
    void setLegendText(const QString& v) { m_legendText = v; }
    QString LegendTextY2() const { return m_legendTextY2; }
    void setLegendTextY2(const QString& v) { m_legendTextY2 = v; }
    bool Visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    int Category() const { return m_category; }
    void setCategory(int v) { m_category = v; }
    int Gallery() const { return m_gallery; }
    void setGallery(int v) { m_gallery = v; }
    int GalleryY2() const { return m_galleryY2; }
    void setGalleryY2(int v) { m_galleryY2 = v; }

    // The table; when it is unset and a key was stored, it is looked up by that key in the owner's document.
    QObject* DataSource();
    // Keeps the table alive for the chart: a table without a parent is kept from the script engine's
    // collection.
    void setDataSource(QObject* table);
    // The table as it stands, without the lookup.
    QObject* table() const { return m_table; }
    // The key under which the table was stored (set when the trace is read).
    QString dataSourceKey() const { return m_dataSourceKey; }
    // The file part of the table's Tag; throws AutomationError when the table is unset.
    QString file() const;

    TraceMarkers* markers() const { return m_markers; }
    TraceMarkers* markersY2() const { return m_markersY2; }
    TraceLines* lines() const { return m_lines; }
    TraceLines* linesY2() const { return m_linesY2; }
    QObject* markersObject() const;
    QObject* markersY2Object() const;
    QObject* linesObject() const;
    QObject* linesY2Object() const;

    ZelvanChart* owner() const { return m_owner; }
    void SetOwner(ZelvanChart* chart) { m_owner = chart; }

    QUuid classId() const override { return ClassId; }
    void writeBag(PropertyBag& bag) const override;
    void readBag(const PropertyBag& bag) override;

private:
    // The document key of the table: its Parent, "!" and its Tag, or its Tag alone.
    static QString keyOfTable(const QObject* table);
    // The owner's document holds an object under this key.
    bool documentHas(const QString& key) const;

    qint16 m_xColumn = 0;
    qint16 m_yColumn = 0;
    qint16 m_y2Column = 0;
    QPointer<QObject> m_table;
    QString m_dataSourceKey;
    bool m_visible = true;
    QString m_legendText;
    QString m_legendTextY2;
    qint32 m_category = 0;
    TraceMarkers* m_markers;
    TraceMarkers* m_markersY2;
    TraceLines* m_lines;
    TraceLines* m_linesY2;
    qint32 m_gallery = tgLines;
    qint32 m_galleryY2 = tgLines;
    QPointer<ZelvanChart> m_owner;
};
