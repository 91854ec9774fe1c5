// Printing every tab of a document: each tab is drawn into a picture as the window shows it, and each picture
// is laid out on a page of its own in the print preview.
#include "QuarroDoc.h"

#include "DocumentReport.h"
#include "MemberCall.h"
#include "MessageService.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "PageSurface.h"
#include "PrintSurface.h"
#include "frmPrint.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <stdexcept>

namespace {
// The resolution of a tab's picture, in screen pixels: a 1200-pixel window across a sheet is about 240 dpi.
constexpr int PrintScale = 2;
} // namespace

// The dialog's printer becomes the target that Render draws into, so it is set before the tabs are
// captured and drawn. The pictures must exist before Render runs, because Render gives up on an
// empty list. The result is always true.
bool QuarroDoc::FilePrintTabs()
{
    frmPrint dialog(this);
    m_previewPrinter = &dialog.VPrinter();
    dialog.setOwner(this);
    capturePagePictures();
    Render();
    dialog.showModal();
    // The preview printer belongs to the dialog, which ends with this method. Clearing the pointer
    // makes any later Render return at once instead of drawing into it.
    m_pagePictures.clear();
    m_previewPrinter = nullptr;
    return true;
}

// Shows each tab in turn, 1 to tabCount, and records a PagePicture for it: the window drawn at
// PrintScale, plus the place of every visible chart that can print itself. The tab that was
// selected beforehand is selected again at the end.
void QuarroDoc::capturePagePictures()
{
    const int selected = selectedTab();
    m_pagePictures.clear();
    for (int i = 1; i <= tabCount(); ++i) {
        selectTab(i);
        // Lets the newly selected tab handle its pending events before it is drawn, so that the
        // picture shows this tab and not the one before it.
        QCoreApplication::processEvents();
        PagePicture page;
        page.size = size();
        // Drawn by the widgets themselves at twice the screen's resolution (no screen capture: windows lying
        // over the document do not appear).
        page.picture = QImage(page.size * PrintScale, QImage::Format_RGB32);
        // With a ratio of 2, the painter still works in window pixels while the image holds twice
        // as many. A 600x400 window gives a 1200x800 image.
        page.picture.setDevicePixelRatio(PrintScale);
        // A new RGB32 image has undefined contents, and any area the widgets do not paint must
        // print white.
        page.picture.fill(Qt::white);
        {
            // The painter lives in its own scope so that it finishes drawing before the picture is
            // copied into the list.
            QPainter painter(&page.picture);
            render(&painter, QPoint(), QRegion(rect()), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        // The charts shown on this tab: each prints itself into its place, as lines and texts.
        for (int n = 1; m_pages && n <= m_pages->Count(); ++n) {
            ZelvanPage* p = m_pages->Item(n);
            if (!p || !p->Objects())
                continue;
            for (ZelvanObject* entry : p->Objects()->entries()) {
                auto* control = qobject_cast<QWidget*>(entry->TheControl());
                QObject* object = entry->TheObject();
                if (!control || !object || object->metaObject()->indexOfMethod("InternalPrint(int,int,int,int,int)") < 0)
                    continue;
                QWidget* plot = control;
                // When the control is not itself a ChartPlotControl, its descendants are searched
                // and the last match wins. If there is no match, the control's own rectangle is
                // used.
                if (qstrcmp(control->metaObject()->className(), "ChartPlotControl") != 0)
                    for (QWidget* child : control->findChildren<QWidget*>())
                        if (qstrcmp(child->metaObject()->className(), "ChartPlotControl") == 0)
                            plot = child;
                // The place is kept in this window's pixels, not in picture pixels. The QPointer
                // turns null if the chart is destroyed before Render uses it.
                if (plot->isVisible() && isAncestorOf(plot))
                    page.charts.append({QPointer<QObject>(object), QRect(plot->mapTo(this, QPoint()), plot->size())});
            }
        }
        m_pagePictures.append(page);
    }
    selectTab(selected);
}

// Runs the same capture-and-render path as the preview, but into a PDF surface. The file is
// written only when Render has finished the whole job, and page 1 to the last page are written.
bool QuarroDoc::PrintTabsToPdf(const QString& pdf)
{
    PrintSurface surface;
    surface.printer().setOutputFormat(QPrinter::PdfFormat);
    surface.printer().setOutputFileName(pdf);
    surface.printer().setDocName(m_displayName);
    m_previewPrinter = &surface;
    capturePagePictures();
    Render();
    m_pagePictures.clear();
    m_previewPrinter = nullptr;
    if (!surface.isComplete())
        return false; // Render has said why
    if (!surface.printPages(1, surface.pageCount())) {
        MessageService::show(QStringLiteral("The report could not be written to \"%1\".").arg(pdf),
                             QStringLiteral("Error in printing..."), MessageService::Icon::Critical);
        return false;
    }
    return true;
}

// Prints the report built by DocumentReport rather than the tab pictures. Missing pages, or any
// std::exception from the report, abort the surface and show the same error 5 that Render shows.
bool QuarroDoc::PrintReportToPdf(const QString& pdf)
{
    PrintSurface surface;
    surface.printer().setOutputFormat(QPrinter::PdfFormat);
    surface.printer().setOutputFileName(pdf);
    surface.printer().setDocName(m_displayName);
    try {
        if (!m_pages)
            throw std::runtime_error("no pages");
        DocumentReport(surface, m_displayName).print(*m_pages);
    } catch (const std::exception&) {
        surface.AbortDoc();
        MessageService::show(QStringLiteral("Unable to render document. (%1)").arg(5), QStringLiteral("Error in printing..."),
                             MessageService::Icon::Critical);
        return false;
    }
    if (!surface.printPages(1, surface.pageCount())) {
        MessageService::show(QStringLiteral("The report could not be written to \"%1\".").arg(pdf),
                             QStringLiteral("Error in printing..."), MessageService::Icon::Critical);
        return false;
    }
    return true;
}

// Puts each picture on a page of its own at the printer's margins, and lets each recorded chart
// draw itself over its place. The orientation comes from the first picture only. The margins and
// the fitted size are in twips, which are divided by twipsPerDeviceUnit to get painter units.
void QuarroDoc::Render()
{
    PrintSurface* printer = m_previewPrinter;
    if (!printer)
        return;
    const int x0 = printer->marginLeft();
    const int y0 = printer->marginTop();
    try {
        if (m_pagePictures.isEmpty() || m_pagePictures.first().size.isEmpty())
            throw std::runtime_error("no page picture");
        const QSize first = m_pagePictures.first().size;
        printer->setOrientation(frmPrint::orientationFor(first));
        printer->StartDoc();
        const double ux = printer->twipsPerDeviceUnitX(), uy = printer->twipsPerDeviceUnitY();
        for (int i = 0; i < m_pagePictures.size(); ++i) {
            const PagePicture& page = m_pagePictures.at(i);
            if (page.size.isEmpty())
                throw std::runtime_error("a page picture cannot be read");
            const double r = double(page.size.width()) / page.size.height();
            const QRect area = printer->printableArea();
            const double w = area.right() - area.left(), h = area.bottom() - area.top();
            const QSizeF fitted = frmPrint::fitPicture(r, w, h);
            // Drawn into the page at the printer's resolution: the recorded window scaled to its place.
            QPainter* painter = PrintSurface::painterOf(printer->deviceContext());
            if (!painter)
                throw std::runtime_error("the page cannot be drawn on");
            // Painter units per window pixel. For example, a fitted width of 9600 twips at 10
            // twips per unit is 960 units; for a 1200-pixel window the scale is 0.8, so a chart at
            // (100,50) of size 300x200 lands at origin+(80,40) with size 240x160.
            const double scale = fitted.width() / ux / page.size.width();
            const QPointF origin(x0 / ux, y0 / uy);
            painter->drawImage(QRectF(origin, QSizeF(fitted.width() / ux, fitted.height() / uy)), page.picture);
            for (const auto& [chart, place] : page.charts) {
                if (!chart)
                    continue;
                const QRectF target(origin + QPointF(place.left(), place.top()) * scale, QSizeF(place.size()) * scale);
                // The chart draws itself straight into the device context, inside the rounded
                // left, top, right and bottom of its target in painter units.
                MemberCall::call(chart, QStringLiteral("InternalPrint"),
                                 {printer->deviceContext(), int(std::lround(target.left())), int(std::lround(target.top())),
                                  int(std::lround(target.right())), int(std::lround(target.bottom()))});
            }
            // A new page goes only between pictures, so no blank page follows the last one.
            if (i + 1 < m_pagePictures.size())
                printer->NewPage();
        }
        printer->EndDoc();
    } catch (const std::exception&) {
        // The job is abandoned as a whole: nothing half laid out can be printed.
        printer->AbortDoc();
        MessageService::show(QStringLiteral("Unable to render document. (%1)").arg(5), QStringLiteral("Error in printing..."),
                             MessageService::Icon::Critical);
    }
}
