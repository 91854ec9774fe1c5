#pragma once
#include "PageQuadrant.h"

#include <QObject>
#include <QPointer>
#include <QString>

class DocumentHost;
class QWidget;
namespace DocumentModel {
class ZelvanObject;
}
using DocumentModel::ZelvanObject;
class ZelvanObjects;

// One page (tab) of a document: its caption and name, its 1-based tab number, the objects placed on it and the
// two fractions at which its quadrant columns and rows split. Placing an object creates the control that shows
// it on the page's panel (or in the object's own container) and hands the control to the object through the
// page-object calls, each made by name, a missing member or a failing call skipped.
class ZelvanPage : public QObject
{
    Q_OBJECT
public:
    // How many objects a document may place: on one page, and on all its pages together. Each placed object is
    // a control of the document window (a grid is a table view of its own), and the window system draws the
    // controls of a page one after another by recursion, so a page of tens of thousands of them cannot even be
    // painted. Well beyond what an analysis lays out; refused beyond, when placing and when reading.
    static constexpr int MaxObjectsPerPage = 512;
    static constexpr int MaxObjectsPerDocument = 2048;
    // Refused when the page or the document is full (AutomationError, description as below).
    static QString pageFullText(int count);
    static QString documentFullText(int count);

    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString Name READ Name WRITE setName)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(QObject* Objects READ objectsObject WRITE setObjectsObject)
    Q_PROPERTY(float QuadrantHorizontalPercentage READ QuadrantHorizontalPercentage WRITE setQuadrantHorizontalPercentage)
    Q_PROPERTY(float QuadrantVerticalPercentage READ QuadrantVerticalPercentage WRITE setQuadrantVerticalPercentage)

public:
    explicit ZelvanPage(QObject* parent = nullptr);
    ~ZelvanPage() override;

    QString Caption() const { return m_caption; }
    // Stores the text and renames the page's tab.
    void setCaption(const QString& caption);
    QString Name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = qint16(index); }
    ZelvanObjects* Objects() const { return m_objects; }
    QObject* objectsObject() const;
    // Replaces the page's objects (a ZelvanObjects; anything else is refused).
    void setObjectsObject(QObject* objects);
    float QuadrantHorizontalPercentage() const { return m_h; }
    float QuadrantVerticalPercentage() const { return m_v; }
    // A value outside 0 to 1 is stored as 0.5; the window lays its pages out again.
    void setQuadrantHorizontalPercentage(double value);
    void setQuadrantVerticalPercentage(double value);

    // Places a page object at a position (twips); the control made for it, or nothing.
    Q_INVOKABLE QObject* Add(QObject* obObject, bool bVisible = true, int iLeft = 100, int iTop = 100,
                             bool bAutoScale = true, const QString& sObjectType = QString());
    // Places a page object in a quadrant; the control made for it, or nothing. A code outside 1 to 9 is stored in
    // the object's entry and places nothing: the object keeps the geometry it has.
    Q_INVOKABLE QObject* AddEx(QObject* obObject, int Quadrant, bool bVisible = true,
                               const QString& sObjectType = QString());
    // Places a page object as the page's foot (the notices of the analyses whose results the page shows): across
    // the page's width at its foot, the quadrants sharing what lies above it; the control made for it, or nothing.
    Q_INVOKABLE QObject* PlaceNotices(QObject* obObject, bool bVisible = true);
    Q_INVOKABLE void Activate();

    void SetOwner(DocumentHost* owner);
    DocumentHost* owner() const { return m_owner; }
    // Lays one placed object out by its quadrant in a window of sw × sh twips (the window's re-layout).
    void layOut(ZelvanObject& entry, float sw, float sh) const;
    // The place of one of the page's objects in a window of sw × sh twips: the foot for the page's foot, else its
    // quadrant's place above the foot; nothing for a quadrant outside 1 to 9.
    std::optional<QuadrantRect> placeOf(const ZelvanObject& entry, float sw, float sh) const;
    // The height of the page's foot in a window sh twips high; 0 when the page has none.
    float foot(float sh) const;
    // After the page's objects were read: the page's notices of a document written before the foot had a flag of
    // its own become the page's foot again.
    void takeStoredFoot();

private:
    struct Placing
    {
        QObject* object = nullptr;
        QWidget* container = nullptr;
        bool ownContainer = false;
        ZelvanObject* entry = nullptr;
        QObject* control = nullptr;
    };
    // SetTheForm, PreInitialize and the container (steps shared by both placements); false without a window.
    bool begin(Placing& placing);
    // Creates the control under the entry's key, appending "1" while the name is taken on the panel.
    bool createControl(Placing& placing);
    // Creates the control hidden and hands it to the entry; nullptr (rolled back) when that fails.
    QWidget* placeControl(Placing& placing);
    // Takes the entry and its control out again after a failed placement.
    void rollBack(Placing& placing);
    // DataSource, Enabled, Initialize, PostInitialize and Visible; the control to return.
    QObject* finish(Placing& placing, bool visible);
    // AddEx's placement, in a quadrant or (foot) as the page's foot.
    QObject* placeAt(QObject* object, int quadrant, bool foot, bool visible);

    QString m_caption;
    QString m_name;
    qint16 m_index = 0;
    ZelvanObjects* m_objects;
    float m_h = 0.5f;
    float m_v = 0.5f;
    DocumentHost* m_owner = nullptr;
};

// Sets a control's place and size given in twips; false when it is not a control with a geometry.
bool setControlGeometry(QObject* control, float top, float left, float height, float width);
// A control's place and size in twips; false when it has none.
bool controlGeometry(QObject* control, QuadrantRect& rect);
