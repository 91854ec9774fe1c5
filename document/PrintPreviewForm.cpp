/*
 * Builds a fixed-size preview dialog from twip coordinates, converted to pixels at the window's
 * logical resolution, and connects the page preview to the print surface. Layout and printing are
 * left to subclasses through relayout and printClicked. A static responder, when one is set, takes
 * the place of the modal run for every form.
 */
#include "PrintPreviewForm.h"

#include "PageQuadrant.h"
#include "PrintSurface.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>

namespace {
PrintPreviewForm::Responder& responder()
{
    // One responder is shared by all forms for the life of the program; an empty function means
    // none is set.
    static PrintPreviewForm::Responder r;
    return r;
}

QRect twips(const QWidget* w, int left, int top, int width, int height)
{
    const double dx = w->logicalDpiX(), dy = w->logicalDpiY();
    // Example: at 96 dots per inch, a width of 7065 twips gives 7065 × 96 / 1440 ≈ 471 pixels.
    return {twipsToPixels(left, dx), twipsToPixels(top, dy), twipsToPixels(width, dx), twipsToPixels(height, dy)};
}
} // namespace

PrintPreviewForm::PrintPreviewForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      cmdPageSetup(new QPushButton(QStringLiteral("Page &Setup"), this)),
      cmdPrintOptions(new QPushButton(QStringLiteral("Print &Options"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Can&cel"), this)), cmdPrint(new QPushButton(QStringLiteral("&Print"), this)),
      m_surface(new PrintSurface(this))
{
    setWindowTitle(QStringLiteral("Report Preview"));
    setFixedSize(twips(this, 0, 0, 7065, 5595).size());
    m_preview = new QPrintPreviewWidget(&m_surface->printer(), this);
    m_preview->setGeometry(twips(this, 120, 300, 6855, 4515));
    // Whenever the preview refreshes, including through updatePreview, the surface paints its
    // pages into the printer the preview supplies.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) { m_surface->paintPages(printer); });
    cmdPageSetup->setGeometry(twips(this, 120, 4980, 1335, 495));
    cmdPrintOptions->setGeometry(twips(this, 1560, 4980, 1335, 495));
    cmdCancel->setGeometry(twips(this, 3000, 4980, 1335, 495));
    cmdPrint->setGeometry(twips(this, 5640, 4980, 1335, 495));
    cmdPrint->setDefault(true);
    connect(cmdPageSetup, &QPushButton::clicked, this, &PrintPreviewForm::pageSetup);
    connect(cmdPrintOptions, &QPushButton::clicked, this, &PrintPreviewForm::printOptions);
    // Cancel only hides the dialog, which ends exec while the form and its surface stay in place.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::hide);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { printClicked(); });
}

PrintPreviewForm::~PrintPreviewForm() = default;

void PrintPreviewForm::refreshPreview()
{
    m_preview->updatePreview();
}

void PrintPreviewForm::pageSetup()
{
    // The pages are laid out again only when the user confirmed the dialog.
    if (m_surface->pageSetupDialog(this))
        relayout();
}

void PrintPreviewForm::printOptions()
{
    if (m_surface->printOptionsDialog(this))
        relayout();
}

void PrintPreviewForm::showModal()
{
    // The preview is refreshed before the responder runs, so a responder sees the current pages as
    // well.
    refreshPreview();
    if (responder()) {
        responder()(*this);
        return;
    }
    exec();
}

void PrintPreviewForm::setResponder(Responder r)
{
    responder() = std::move(r);
}
