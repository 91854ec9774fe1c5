// Renders the model editor with a model file into a PNG, for review:
//   QT_QPA_PLATFORM=offscreen kestrino-snapshot <model.MDL> <picture.png>
#include "CatalogueLoader.h"
#include "Modeled.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrino-snapshot <model.MDL> <picture.png>\n");
        return 2;
    }
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    Modeled window(loadElementCatalogue(), QString());
    const QString path = QString::fromLocal8Bit(argv[1]);
    window.SetModelFileName(path, path);
    window.OpenModelFile();
    window.show();
    QCoreApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "kestrino-snapshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
