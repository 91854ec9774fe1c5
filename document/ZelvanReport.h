#pragma once
#include <QList>
#include <QLineF>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>

#include "OptionsPrinting.h"
class PrintSurface;
class frmReport;

// A report that scripts compose: pages of one of six layouts of up to six regions, each region holding a text
// or a page object that draws itself through its InternalPrint member, a header and a footer; printed through
// the "Report Preview" dialog or straight to the printer. Pages are numbered 1, 2, ... in order of creation.
class ZelvanReport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Header READ Header WRITE setHeader)
    Q_PROPERTY(QString Footer READ Footer WRITE setFooter)

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanReport"
    enum ZelvanReportLayout { grOne = 1, grTwo = 2, grThree = 3, grFour = 4, grFive = 5, grSix = 6 };
    Q_ENUM(ZelvanReportLayout)
    enum ZelvanReportStyle { grEmpty = 0, grText = 1, grObject = 2 };
    Q_ENUM(ZelvanReportStyle)
    enum ReportOrientation { roPortrait = 0, roLandscape = 1 };
    Q_ENUM(ReportOrientation)

    explicit ZelvanReport(QObject* parent = nullptr);
    ~ZelvanReport() override;

    // Appends a page of that layout with six empty regions; gives its number. Fails with an overflow error
    // beyond 32767 pages.
    Q_INVOKABLE int CreatePage(int Layout);
    // Fills region Quadrant of page Page. False for a page that does not exist, a region beyond the layout or a
    // style that prints nothing; a region outside 1 ... 6 raises error 9; grObject with no object raises 424.
    Q_INVOKABLE bool Add(int Page, int Quadrant, int Style, const QVariant& vItem);
    // Renders every page and previews (Preview true) or prints them. A failure abandons the job and reaches
    // the caller.
    Q_INVOKABLE void PrintIt(int Orientation, bool Preview);
    QString Header() const { return m_header; }
    void setHeader(const QString& text) { m_header = text; }
    QString Footer() const { return m_footer; }
    void setFooter(const QString& text) { m_footer = text; }

    // Within the program.
    int pageCount() const { return int(m_pages.size()); }
    frmReport& dialog() { return *m_dialog; }
    PrintSurface& printer();
    // The report font; without one the stored printing options are read at each rendering.
    void setPrintingOptions(OptionsPrinting* options) { m_options = options; }
    // Lays pages first ... last (-1: the last page) out on the printer; throws AutomationError on failure,
    // after abandoning the document.
    void renderPages(int first, int last);

    // The dividing lines and the regions of a page of that layout in the printable area (left, top, right,
    // bottom in twips), in drawing order.
    struct Geometry
    {
        QList<QLineF> lines;
        QList<QRectF> regions; // as left, top, right, bottom: QRectF(QPointF(l, t), QPointF(r, b))
    };
    static Geometry layoutGeometry(int layout, int left, int top, int right, int bottom);

private:
    struct Region
    {
        int style = grEmpty;
        QVariant item;
        QPointer<QObject> object;
    };
    struct Page
    {
        int layout = 0;
        Region regions[6];
    };
    void drawRegion(const Region& region, const QRectF& rect, double hs, double vs);

    QList<Page> m_pages;
    QString m_header;
    QString m_footer;
    frmReport* m_dialog;
    QPointer<OptionsPrinting> m_options;
};

void registerReportClasses();
