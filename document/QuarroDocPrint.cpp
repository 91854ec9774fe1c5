// Printing every tab of a document: each tab is drawn into a picture as the window shows it, and each picture
// is laid out on a page of its own in the print preview.
#include "QuarroDoc.h"

#include "DocumentReport.h"
#include "MessageService.h"
#include "PageSurface.h"
#include "PrintSurface.h"
#include "frmPrint.h"

#include <QCoreApplication>
#include <QPrinter>
#include <cmath>
#include <stdexcept>

bool QuarroDoc::FilePrintTabs()
{
    frmPrint dialog(this);
    m_previewPrinter = &dialog.VPrinter();
    dialog.setOwner(this);
    capturePagePictures();
    Render();
    dialog.showModal();
    m_pagePictures.clear();
    m_previewPrinter = nullptr;
    return true;
}

void QuarroDoc::capturePagePictures()
{
    const int selected = selectedTab();
    m_pagePictures.clear();
    for (int i = 1; i <= tabCount(); ++i) {
        selectTab(i);
        QCoreApplication::processEvents();
        m_pagePictures.append(grab());
    }
    selectTab(selected);
}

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

void QuarroDoc::Render()
{
    PrintSurface* printer = m_previewPrinter;
    if (!printer)
        return;
    const int x0 = printer->marginLeft();
    const int y0 = printer->marginTop();
    try {
        if (m_pagePictures.isEmpty() || m_pagePictures.first().isNull())
            throw std::runtime_error("no page picture");
        const QSize first = m_pagePictures.first().size();
        printer->setOrientation(frmPrint::orientationFor(first));
        printer->StartDoc();
        for (int i = 0; i < m_pagePictures.size(); ++i) {
            const QPixmap& picture = m_pagePictures.at(i);
            if (picture.isNull() || picture.height() == 0)
                throw std::runtime_error("a page picture cannot be read");
            const double r = double(picture.width()) / picture.height();
            const QRect area = printer->printableArea();
            const double w = area.right() - area.left(), h = area.bottom() - area.top();
            const QSizeF size = frmPrint::fitPicture(r, w, h);
            printer->drawPicture(picture.toImage(), x0, y0, size.width(), size.height());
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
