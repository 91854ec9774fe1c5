#include "frmPrint.h"

#include "MemberCall.h"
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
    if (first == 0)
        printer.printPages(1, printer.pageCount());
    else
        printer.printPages(first, last);
    hide();
}

void frmPrint::hideEvent(QHideEvent* event)
{
    PrintPreviewForm::hideEvent(event);
    m_owner = nullptr;
}

QSizeF frmPrint::fitPicture(double ratio, double W, double H)
{
    return ratio >= W / H ? QSizeF(W, W / ratio) : QSizeF(H * ratio, H);
}

int frmPrint::orientationFor(const QSize& firstPicture)
{
    return firstPicture.height() >= firstPicture.width() ? 0 : 1;
}
