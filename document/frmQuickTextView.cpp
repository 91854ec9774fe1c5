/*
 * Sets up the quick text window: one plain-text box placed in twips, converted with the logical
 * DPI, whose whole text SetupQuickTextView replaces. After each resize the box fills the window
 * less a 10-twip margin on every side.
 */
#include "frmQuickTextView.h"

#include "PageQuadrant.h"

#include <QTextEdit>

frmQuickTextView::frmQuickTextView(QWidget* parent) : QWidget(parent), QuickViewText(new QTextEdit(this))
{
    setWindowTitle(QStringLiteral("Form1"));
    // Pasted text therefore enters as plain text.
    QuickViewText->setAcceptRichText(false);
    const double dx = logicalDpiX(), dy = logicalDpiY();
    resize(twipsToPixels(4680, dx), twipsToPixels(1050, dy));
    QuickViewText->setGeometry(twipsToPixels(60, dx), twipsToPixels(60, dy), twipsToPixels(4455, dx), twipsToPixels(375, dy));
}

void frmQuickTextView::SetupQuickTextView(const QString& Text)
{
    QuickViewText->setPlainText(Text);
}

void frmQuickTextView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double dx = logicalDpiX(), dy = logicalDpiY();
    const int border = twipsToPixels(10, dx), borderY = twipsToPixels(10, dy);
    // std::max keeps the width and height at 0 when the window is narrower or lower than 20 twips.
    QuickViewText->setGeometry(border, borderY, std::max(0, width() - twipsToPixels(20, dx)),
                               std::max(0, height() - twipsToPixels(20, dy)));
}
