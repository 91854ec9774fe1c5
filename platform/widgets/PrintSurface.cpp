/*
 * Records a printed document page by page into QPicture objects, with every coordinate given in
 * twips (1440 per inch) and converted to the picture's device units. StartDoc opens the first
 * page, NewPage closes one page and opens the next, and EndDoc closes the last page and marks the
 * document complete. The recorded pages are then played onto a printer (printPages, paintPages) or
 * an image (pageImage). Each open page's painter is registered under an integer handle in a
 * process-wide map, so code holding only that number can reach it through painterOf. The dialogs
 * can be answered by an installed responder instead.
 */
#include "PrintSurface.h"

#include <QHash>
#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

constexpr double TwipsPerInch = 1440.0;

QHash<qint32, QPainter*>& painters()
{
    static QHash<qint32, QPainter*> map;
    return map;
}

// Handles start at 5001 hex and are never reused in a run; 0 means no open page.
qint32 nextHandle()
{
    static qint32 next = 0x5000;
    return ++next;
}

// Read only by the constructor, so it affects surfaces created after setDefaultOutputFile.
QString& defaultOutputFile()
{
    static QString file;
    return file;
}

PrintSurface::DialogResponder& dialogResponder()
{
    static PrintSurface::DialogResponder responder;
    return responder;
}

// The size of the recording device: one page of the printer in the picture's units.
double pictureDpiX()
{
    // The twips-to-device conversions use the recording picture's logical resolution, not the
    // printer's; play rescales to the target device.
    return QPicture().logicalDpiX();
}
double pictureDpiY()
{
    return QPicture().logicalDpiY();
}

} // namespace

PrintSurface::PrintSurface(QObject* parent) : QObject(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    m_printer->setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Inch);
    // Full-page mode measures from the paper corner, so the margins are applied by printableArea
    // and the header and footer code, not by the printer.
    m_printer->setFullPage(true);
    if (!defaultOutputFile().isEmpty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(defaultOutputFile());
    }
    m_font = QFont(QStringLiteral("DejaVu Sans"), 10);
    m_headerFont = m_font;
}

PrintSurface::~PrintSurface()
{
    closePainter();
}

int PrintSurface::marginLeft() const
{
    // One inch of margin gives 1 × 1440 = 1440 twips.
    return int(std::lround(m_printer->pageLayout().margins(QPageLayout::Inch).left() * TwipsPerInch));
}

int PrintSurface::marginTop() const
{
    return int(std::lround(m_printer->pageLayout().margins(QPageLayout::Inch).top() * TwipsPerInch));
}

QRect PrintSurface::printableArea() const
{
    const QPageLayout layout = m_printer->pageLayout();
    const QRectF paper = layout.fullRectPoints();
    const QMarginsF margins = layout.margins(QPageLayout::Inch);
    // fullRectPoints is in points, and 1440 / 72 = 20 twips per point; for example, 612 pt of
    // paper gives 12240 twips, and a one-inch right margin puts right at 10800.
    const double width = paper.width() * 20, height = paper.height() * 20;
    const int left = int(std::lround(margins.left() * TwipsPerInch));
    const int top = int(std::lround(margins.top() * TwipsPerInch));
    const int right = int(std::lround(width - margins.right() * TwipsPerInch));
    const int bottom = int(std::lround(height - margins.bottom() * TwipsPerInch));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void PrintSurface::setOrientation(int orientation)
{
    // Only 1 means landscape; any other value means portrait.
    m_printer->setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int PrintSurface::orientation() const
{
    return m_printer->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

double PrintSurface::twipsPerDeviceUnitX() const { return TwipsPerInch / pictureDpiX(); }
double PrintSurface::twipsPerDeviceUnitY() const { return TwipsPerInch / pictureDpiY(); }
double PrintSurface::toDeviceX(double twips) const { return twips / twipsPerDeviceUnitX(); }
double PrintSurface::toDeviceY(double twips) const { return twips / twipsPerDeviceUnitY(); }

QPainter* PrintSurface::painterOf(qint32 deviceContext)
{
    return painters().value(deviceContext, nullptr);
}

// The handle is removed from the map before the painter ends, so painterOf never returns an ended
// painter.
void PrintSurface::closePainter()
{
    if (!m_painter)
        return;
    painters().remove(m_handle);
    m_painter->end();
    m_painter.reset();
    m_handle = 0;
}

// Drops any earlier pages, header and footer, and opens page 1 at once.
void PrintSurface::StartDoc()
{
    closePainter();
    m_pages.clear();
    m_complete = false;
    m_header.clear();
    m_footer.clear();
    beginPage();
}

// The painter points at the last list element, so it must be ended (finishPage, closePainter)
// before the list grows again. Each page gets a new handle, so the previous page's handle no
// longer finds a painter.
void PrintSurface::beginPage()
{
    m_pages.append(QPicture());
    m_painter = std::make_unique<QPainter>(&m_pages.last());
    m_handle = nextHandle();
    painters().insert(m_handle, m_painter.get());
}

void PrintSurface::finishPage()
{
    if (!m_painter)
        return;
    const QRect area = printableArea();
    m_painter->save();
    // The caller's transform and clipping are cleared so the header and footer land in the
    // margins; save and restore keep them intact for the caller.
    m_painter->resetTransform();
    m_painter->setClipping(false);
    m_painter->setFont(m_headerFont);
    m_painter->setPen(Qt::black);
    // The header band spans the top margin, from 0 to area.top(). The footer starts at
    // area.bottom() and uses the top margin's height.
    const QRectF top(toDeviceX(area.left()), 0, toDeviceX(area.width()), toDeviceY(area.top()));
    const QRectF bottom(toDeviceX(area.left()), toDeviceY(area.bottom()), toDeviceX(area.width()),
                        toDeviceY(marginTop()));
    if (!m_header.isEmpty())
        m_painter->drawText(top, Qt::AlignCenter, m_header);
    if (!m_footer.isEmpty())
        m_painter->drawText(bottom, Qt::AlignCenter, m_footer);
    m_painter->restore();
    closePainter();
}

// Without an open document this does nothing, so no page is started.
void PrintSurface::NewPage()
{
    if (!m_painter)
        return;
    finishPage();
    beginPage();
}

// Only a document ended here can be printed by printPages.
void PrintSurface::EndDoc()
{
    if (!m_painter)
        return;
    finishPage();
    m_complete = true;
}

void PrintSurface::AbortDoc()
{
    closePainter();
    m_pages.clear();
    m_complete = false;
}

// Affects later textBox calls only; the header and footer use m_headerFont.
void PrintSurface::setFont(const QFont& font)
{
    m_font = font;
}

// Every drawing call is ignored while no page is open. Its arguments are twips.
void PrintSurface::drawPicture(const QImage& image, double left, double top, double width, double height)
{
    if (!m_painter)
        return;
    m_painter->drawImage(QRectF(toDeviceX(left), toDeviceY(top), toDeviceX(width), toDeviceY(height)), image);
}

void PrintSurface::drawRect(double left, double top, double right, double bottom)
{
    if (!m_painter)
        return;
    m_painter->setPen(QPen(Qt::black, 1));
    // Style 1 leaves the rectangle hollow; any other style fills it white over what was drawn
    // before.
    m_painter->setBrush(m_brushStyle == 1 ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
    m_painter->drawRect(QRectF(QPointF(toDeviceX(left), toDeviceY(top)), QPointF(toDeviceX(right), toDeviceY(bottom))));
}

void PrintSurface::drawLine(double x1, double y1, double x2, double y2)
{
    if (!m_painter)
        return;
    m_painter->setPen(QPen(Qt::black, 1));
    m_painter->drawLine(QPointF(toDeviceX(x1), toDeviceY(y1)), QPointF(toDeviceX(x2), toDeviceY(y2)));
}

void PrintSurface::textBox(const QString& text, double left, double top, double width, double height)
{
    if (!m_painter)
        return;
    m_painter->setPen(Qt::black);
    m_painter->setFont(m_font);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_painter->drawText(QRectF(toDeviceX(left), toDeviceY(top), toDeviceX(width), toDeviceY(height)), text, option);
}

QImage PrintSurface::pageImage(int number, int dotsPerInch) const
{
    const QRectF paper = m_printer->pageLayout().fullRectPoints();
    // Points / 72 × dpi; for example, 612 pt at 150 dpi gives 1275 pixels. number counts from 1.
    QImage image(int(std::ceil(paper.width() / 72.0 * dotsPerInch)), int(std::ceil(paper.height() / 72.0 * dotsPerInch)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dotsPerInch / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dotsPerInch / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A picture scales itself to the resolution of the device it is played on.
    const_cast<QPicture&>(m_pages.at(number - 1)).play(&painter);
    return image;
}

bool PrintSurface::paintRange(QPrinter* target, int first, int last) const
{
    QPainter painter;
    // Fails for a null target, an empty range (first > last) or a painter that cannot begin.
    if (!target || first > last || !painter.begin(target))
        return false;
    for (int i = first; i <= last; ++i) {
        // A new printer page is started only between pages, never before the first.
        if (i > first && !target->newPage()) {
            painter.end();
            return false;
        }
        // A picture scales itself to the resolution of the device it is played on, and leaves its state behind.
        painter.save();
        const_cast<QPicture&>(m_pages.at(i - 1)).play(&painter);
        painter.restore();
    }
    return painter.end();
}

void PrintSurface::paintPages(QPrinter* target) const
{
    paintRange(target, 1, pageCount());
}

bool PrintSurface::printPages(int first, int last)
{
    if (!m_complete || m_pages.isEmpty())
        return false;
    // The range is clamped to the recorded pages: 0 to 99 with 3 pages prints 1 to 3, and a first
    // beyond the last page makes paintRange refuse.
    first = std::max(first, 1);
    last = std::min(last, pageCount());
    return paintRange(m_printer.get(), first, last);
}

int PrintSurface::firstPage() const
{
    // 0 unless the print dialog left a page range selected.
    return m_printer->printRange() == QPrinter::PageRange ? m_printer->fromPage() : 0;
}

int PrintSurface::lastPage() const
{
    return m_printer->printRange() == QPrinter::PageRange ? m_printer->toPage() : 0;
}

bool PrintSurface::pageSetupDialog(QWidget* parent)
{
    // The responder gets this surface and the dialog's name, and its answer stands for acceptance.
    if (dialogResponder())
        return dialogResponder()(*this, "PageSetup");
    QPageSetupDialog dialog(m_printer.get(), parent);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintSurface::printOptionsDialog(QWidget* parent)
{
    if (dialogResponder())
        return dialogResponder()(*this, "PrintOptions");
    QPrintDialog dialog(m_printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The maximum is at least 1, so the range stays valid when no page has been recorded.
    dialog.setMinMax(1, std::max(1, pageCount()));
    return dialog.exec() == QDialog::Accepted;
}

void PrintSurface::setDialogResponder(DialogResponder responder)
{
    dialogResponder() = std::move(responder);
}

void PrintSurface::setDefaultOutputFile(const QString& pdf)
{
    defaultOutputFile() = pdf;
}
