// Renders the gallery of all fourteen parameter views, bound to sample objects, into a PNG file:
//   QT_QPA_PLATFORM=offscreen build/bin/quillet_gallery [out.png]
// (the file name defaults to quillet-gallery.png in the current folder).
#include "ViewGallery.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("quillet-gallery.png");

    ViewGallery gallery;
    gallery.setWindowTitle(QStringLiteral("Parameter views"));
    gallery.adjustSize();
    gallery.show();
    gallery.setFocus();
    QApplication::processEvents();
    if (!gallery.grab().save(path, "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
