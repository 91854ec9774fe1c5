// Kestrino, the model editor: kestrino [model file]
#include "CatalogueLoader.h"
#include "MessageService.h"
#include "Modeled.h"
#include "ShellFolders.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvan Instruments"));
    QCoreApplication::setApplicationName(Modeled::ProgramTitle);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));

    // Models are read from and saved to a folder under this path, so without the path the program
    // reports the problem and exits with status 1 before any window is built.
    const QString programData = ShellFolders::programData();
    if (programData.isEmpty()) {
        MessageService::show(QStringLiteral("Unable to determine Common Application Data path."),
                             QStringLiteral("Error reading registry!"), MessageService::Icon::Critical);
        return 1;
    }
    int refused = 0;
    // The loader counts, through the pointer, the plug-in elements it could not offer, and the
    // window receives that count to report.
    ElementCatalogue catalogue = loadElementCatalogue(&refused);
    Modeled window(std::move(catalogue), programData + QStringLiteral("/Models"), refused);
    // An empty path and title start the window untitled.
    window.SetModelFileName({}, {});
    window.show();

    // Every argument after the program name is joined with single spaces, so a path split at its
    // spaces arrives whole.
    window.OpenFromCommandLine(QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
    return app.exec();
}
