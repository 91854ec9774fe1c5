#pragma once
#include <QImage>
#include <QList>
#include <QString>

// Turns a PDF into one PNG per page with pdftoppm (poppler-utils) and reads them back. With
// ORVALIS_PRINT_PNG_DIR set, the PNGs are also copied there for review, named <stem>-<page>.png.
QList<QImage> pdfPages(const QString& pdf, const QString& stem);
// True when the page has at least one pixel that is not white.
bool hasInk(const QImage& page);
