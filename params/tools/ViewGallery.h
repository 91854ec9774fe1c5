#pragma once
#include <QMap>
#include <QString>
#include <QWidget>

class ZelvanDataObject;
class ZelvanView;

// All fourteen views, each bound to a sample object made from a data-file line by Initialize and created
// by the view ProgID its object reports: one row per kind, the left column enabled, the right one
// read-only (Enabled false). Both views of a row show the same object.
class ViewGallery : public QWidget
{
public:
    explicit ViewGallery(QWidget* parent = nullptr);

    // Kinds by their class names, e.g. "ZelvanQuant".
    static QStringList kinds();
    ZelvanDataObject* object(const QString& kind) const { return m_objects.value(kind); }
    ZelvanView* view(const QString& kind, bool readOnly = false) const
    {
        return (readOnly ? m_readOnlyViews : m_views).value(kind);
    }

private:
    QMap<QString, ZelvanDataObject*> m_objects;
    QMap<QString, ZelvanView*> m_views;
    QMap<QString, ZelvanView*> m_readOnlyViews;
};
