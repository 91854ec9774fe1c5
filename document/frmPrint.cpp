/*
 * Re-lays out and prints the document preview. The owner is reached only by a by-name call to its
 * Render member. The owner link is dropped whenever the preview hides, so a later relayout renders
 * nothing until setOwner is called again.
 */
#include "frmPrint.h"

#include "MemberCall.h"
#include "MessageService.h"
#include "PrintSurface.h"

void frmPrint::relayout()
{
    if (m_owner)
        MemberCall::call(m_owner, QStringLiteral("Render"), {});
    refreshPreview();
}

void frmPrint::printClicked()
{
    PrintSurface& printer = VPrinter();
    const qint16 first = qint16(printer.firstPage());
    const qint16 last = qint16(printer.lastPage());
    // A first page of 0 means no range was chosen, so every page the printer holds is printed.
    // Both bounds are cut to 16 bits first.
    const bool printed = first == 0 ? printer.printPages(1, printer.pageCount()) : printer.printPages(first, last);
    hide();
    if (!printed) // the printer refused the job, or there was nothing complete to print
        MessageService::show(QStringLiteral("Unable to render document. (%1)").arg(482),
                             QStringLiteral("Error in printing..."), MessageService::Icon::Critical);
}

void frmPrint::hideEvent(QHideEvent* event)
{
    PrintPreviewForm::hideEvent(event);
    m_owner = nullptr;
}

QSizeF frmPrint::fitPicture(double ratio, double W, double H)
{
    // Example: a ratio of 2 in an 8000 × 6000 area: 2 ≥ 1.33, so the picture is 8000 × 4000.
    return ratio >= W / H ? QSizeF(W, W / ratio) : QSizeF(H * ratio, H);
}

int frmPrint::orientationFor(const QSize& firstPicture)
{
    return firstPicture.height() >= firstPicture.width() ? 0 : 1;
}
