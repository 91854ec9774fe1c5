#include "ZelvanReport.h"

#include "AutomationError.h"
#include "ClassRegistry.h"
#include "MemberCall.h"
#include "OptionsPrinting.h"
#include "PrintSurface.h"
#include "frmReport.h"

#include <QUuid>
#include <cmath>
#include <limits>
#include <memory>

const QString ZelvanReport::ProgId = QStringLiteral("ZelvanOrvalis.ZelvanReport");

void registerReportClasses()
{
    static const ClassRegistration registration{{ZelvanReport::ProgId + QStringLiteral(".1"), ZelvanReport::ProgId,
                                                 QUuid(QStringLiteral("{6d3c2f0e-9a51-4c1b-8d7e-2f5b7a9c0e31}")),
                                                 [] { return new ZelvanReport; }}};
}

namespace {

const struct ReportRegistration
{
    ReportRegistration() { registerReportClasses(); }
} reportRegistration;

const QString Source = QStringLiteral("ZelvanReport");

// Whole twips, halves to the even neighbour.
double roundEven(double value)
{
    return std::nearbyint(value);
}

qint32 deviceUnits(double value)
{
    return qint32(std::nearbyint(value));
}

} // namespace

ZelvanReport::ZelvanReport(QObject* parent) : QObject(parent), m_dialog(new frmReport)
{
    m_dialog->setReport(this);
}

ZelvanReport::~ZelvanReport()
{
    delete m_dialog;
}

PrintSurface& ZelvanReport::printer()
{
    return m_dialog->VPrinter();
}

int ZelvanReport::CreatePage(int Layout)
{
    if (m_pages.size() >= std::numeric_limits<qint16>::max())
        throw AutomationError(QStringLiteral("Overflow"), Source + QStringLiteral(".CreatePage"), 6);
    Page page;
    page.layout = Layout;
    m_pages.append(page);
    return int(m_pages.size());
}

bool ZelvanReport::Add(int Page, int Quadrant, int Style, const QVariant& vItem)
{
    if (Page < 1 || Page > m_pages.size())
        return false;
    ZelvanReport::Page& page = m_pages[Page - 1];
    if (Quadrant > page.layout)
        return false;
    if (Quadrant < 1 || Quadrant > 6)
        throw AutomationError(QStringLiteral("Subscript out of range"), Source + QStringLiteral(".Add"), 9);
    Region& region = page.regions[Quadrant - 1];
    region.style = Style;
    if (Style == grText) {
        region.item = vItem;
        region.object = nullptr;
        return true;
    }
    if (Style == grObject) {
        QObject* object = vItem.value<QObject*>();
        if (!object)
            throw AutomationError(QStringLiteral("Object required"), Source + QStringLiteral(".Add"), 424);
        region.object = object;
        region.item = QVariant();
        return true;
    }
    return false;
}

ZelvanReport::Geometry ZelvanReport::layoutGeometry(int layout, int L, int T, int R, int B)
{
    const double xm = roundEven((R - L) / 2.0 + L);
    const double ym = roundEven((B - T) / 2.0 + T);
    const double v = roundEven((B - T) / 3.0);
    const double y1 = T + v, y2 = T + 2 * v;
    const auto rect = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
    Geometry g;
    switch (layout) {
    case grOne:
        g.regions = {rect(L, T, R, B)};
        break;
    case grTwo:
        g.lines = {QLineF(L, ym, R, ym)};
        g.regions = {rect(L, T, R, ym), rect(L, ym, R, B)};
        break;
    case grThree:
        g.lines = {QLineF(L, ym, R, ym), QLineF(xm, ym, xm, B)};
        g.regions = {rect(L, T, R, ym), rect(L, ym, xm, B), rect(xm, ym, R, B)};
        break;
    case grFour:
        g.lines = {QLineF(L, ym, R, ym), QLineF(xm, T, xm, B)};
        g.regions = {rect(L, T, xm, ym), rect(xm, T, R, ym), rect(L, ym, xm, B), rect(xm, ym, R, B)};
        break;
    case grFive:
        g.lines = {QLineF(L, y1, R, y1), QLineF(L, y2, R, y2), QLineF(xm, y1, xm, B)};
        g.regions = {rect(L, T, R, y1), rect(L, y1, xm, y2), rect(xm, y1, R, y2), rect(L, y2, xm, B), rect(xm, y2, R, B)};
        break;
    case grSix:
        g.lines = {QLineF(L, y1, R, y1), QLineF(L, y2, R, y2), QLineF(xm, T, xm, B)};
        g.regions = {rect(L, T, xm, y1),  rect(xm, T, R, y1),  rect(L, y1, xm, y2),
                     rect(xm, y1, R, y2), rect(L, y2, xm, B), rect(xm, y2, R, B)};
        break;
    default:
        break;
    }
    return g;
}

void ZelvanReport::drawRegion(const Region& region, const QRectF& r, double hs, double vs)
{
    PrintSurface& surface = printer();
    if (region.style == grText) {
        surface.textBox(region.item.toString(), r.left() + 200, r.top() + 200, r.width(), r.height());
    } else if (region.style == grObject) {
        if (!region.object)
            throw AutomationError(QStringLiteral("Object required"), Source + QStringLiteral(".PrintIt"), 424);
        const MemberCall::Result result = MemberCall::call(
            region.object, QStringLiteral("InternalPrint"),
            {surface.deviceContext(), deviceUnits(r.left() / hs), deviceUnits(r.top() / vs), deviceUnits(r.right() / hs),
             deviceUnits(r.bottom() / vs)});
        if (result.missing())
            throw AutomationError(QStringLiteral("Object doesn't support this property or method"),
                                  Source + QStringLiteral(".PrintIt"), 438);
        if (!result.ok())
            throw result.error;
    }
}

void ZelvanReport::renderPages(int first, int last)
{
    PrintSurface& surface = printer();
    if (last == -1)
        last = pageCount();
    try {
        std::unique_ptr<OptionsPrinting> stored;
        OptionsPrinting* options = m_options;
        if (!options) {
            stored = std::make_unique<OptionsPrinting>();
            stored->Load();
            options = stored.get();
        }
        QFont font(options->FontName());
        font.setBold(options->FontBold());
        font.setPointSizeF(options->FontSize());
        font.setItalic(options->FontItalic());
        surface.setFont(font);
        surface.setHeaderFont(font);
        surface.StartDoc();
        const double hs = surface.twipsPerDeviceUnitX();
        const double vs = surface.twipsPerDeviceUnitY();
        surface.setHeader(m_header);
        surface.setFooter(m_footer);
        const QRect area = surface.printableArea();
        const int T = area.top(), B = area.bottom(), L = area.left(), R = area.right();
        for (int p = first; p <= last; ++p) {
            const Page& page = m_pages.at(p - 1);
            surface.setBrushStyle(1);
            surface.drawRect(L, T, R, B);
            const Geometry g = layoutGeometry(page.layout, L, T, R, B);
            for (const QLineF& line : g.lines)
                surface.drawLine(line.x1(), line.y1(), line.x2(), line.y2());
            for (int i = 0; i < g.regions.size(); ++i)
                drawRegion(page.regions[i], g.regions.at(i), hs, vs);
            if (p < last)
                surface.NewPage();
        }
        surface.EndDoc();
    } catch (...) {
        surface.AbortDoc();
        throw;
    }
}

void ZelvanReport::PrintIt(int Orientation, bool Preview)
{
    printer().setOrientation(Orientation);
    renderPages(1, pageCount());
    if (Preview)
        m_dialog->showModal();
    else
        m_dialog->PrintIt();
}
