/*
 * Renders a PDF's pages to images by running pdftoppm at 50 dpi into a temporary folder and
 * loading the PNGs back, optionally copying each one to a review folder. hasInk then tells whether
 * a rendered page holds any pixel darker than near-white.
 */
#include "PdfPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

QList<QImage> pdfPages(const QString& pdf, const QString& stem)
{
    QList<QImage> pages;
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                                               dir.filePath(QStringLiteral("page"))});
    // A tool that cannot start, runs past a minute or exits nonzero yields an empty list, so
    // callers see no pages rather than an error.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return pages;
    // pdftoppm zero-pads page numbers, so sorting the file names gives page order.
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    const QString review = qEnvironmentVariable("ORVALIS_PRINT_PNG_DIR");
    if (!review.isEmpty())
        QDir().mkpath(review);
    for (int i = 0; i < files.size(); ++i) {
        const QString file = dir.filePath(files.at(i));
        pages.append(QImage(file));
        if (!review.isEmpty()) {
            const QString target = QDir(review).filePath(QStringLiteral("%1-%2.png").arg(stem).arg(i + 1));
            // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
            // removed first.
            QFile::remove(target);
            QFile::copy(file, target);
        }
    }
    return pages;
}

bool hasInk(const QImage& page)
{
    if (page.isNull())
        return false;
    const QImage image = page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 200)
                return true;
    }
    return false;
}
