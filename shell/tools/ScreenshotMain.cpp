// Shows the main window with two documents open and writes one picture of the screen per menu of the main
// menu bar, with that menu open: <folder>/main-File.png, main-Tools.png, main-Window.png, main-Help.png.
// Run it on a display of its own (tools/screenshot-main.sh runs it under Xvfb).
#include "AppShell.h"
#include "BandHost.h"
#include "MainFrame.h"
#include "StandInDocument.h"
#include "ZelvanMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTextStream>

namespace {

// Runs the event loop in slices of up to 20 ms until ms have passed, even when there are no
// events, so that painting and the opening of menus finish before a picture.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Writes a one-line tab-separated file for the frame to open; when the file cannot be written, the
// path is still returned.
QString sampleFile(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("TAG\tCV\n");
    return path;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ORVALIS_VERSION));
    // Wrong usage exits with 2, while a failed start-up or no picture written exits with 1.
    if (argc < 2) {
        QTextStream(stderr) << "usage: orvalis_screenshot <output folder>\n";
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    AppShell shell;
    shell.setUseSessionBus(false);
    if (!shell.startUp({}))
        return 1;
    MainFrame* frame = shell.mainFrame();
    frame->showNormal();
    frame->setGeometry(40, 40, 1000, 680);

    const QString data = shell.CommonDocumentsFolder();
    frame->InternalOpen(sampleFile(data, QStringLiteral("Cyclic Voltammetry 1.dta")), true);
    // Only the second document is cast; when it is not a StandInDocument, doc is null, the
    // analysis menus are skipped, and the bar comes from the frame's "mnuMain" band.
    auto* doc = qobject_cast<StandInDocument*>(frame->InternalOpen(sampleFile(data, QStringLiteral("Impedance 2.dta")), true));
    frame->arrangeWindows(0);
    if (doc) {
        // The menus a document's analysis script adds.
        doc->Menu()->AddParent(QStringLiteral("&Analysis"), QStringLiteral("mnuAnalysis"));
        doc->Menu()->AddChild(QStringLiteral("mnuAnalysis"), QStringLiteral("&Fit Circuit..."), QStringLiteral("miFit"));
        doc->Menu()->AddSeparator(QStringLiteral("mnuAnalysis"));
        doc->Menu()->AddChild(QStringLiteral("mnuAnalysis"), QStringLiteral("&Kramers-Kronig Test"), QStringLiteral("miKK"));
    }
    frame->UpdateToolBar();
    frame->SetStatus(true, QStringLiteral("Loading Data File"));
    frame->progressBar()->setValue(60);
    frame->activateWindow();
    settle(600);

    Band* band = doc ? doc->Menu()->band() : frame->bands()->band(QStringLiteral("mnuMain"));
    // When the widget is no QMenuBar, the loop runs over an empty list and nothing is written.
    auto* bar = qobject_cast<QMenuBar*>(band->widget());
    int written = 0;
    for (QAction* action : bar ? bar->actions() : QList<QAction*>{}) {
        if (!action->menu())
            continue;
        // Opening the menu and waiting 500 ms lets its popup show before the whole screen
        // (grabWindow(0)) is taken.
        bar->setActiveAction(action);
        settle(500);
        // For example, "&File" becomes "File" and gives main-File.png.
        const QString name = action->text().remove(QLatin1Char('&'));
        const QString file = out + QStringLiteral("/main-") + name + QStringLiteral(".png");
        if (frame->screen()->grabWindow(0).save(file))
            ++written;
        // Each menu is closed and given 200 ms so that the next one opens on its own.
        action->menu()->hide();
        settle(200);
    }
    QTextStream(stdout) << written << " pictures written to " << out << "\n";
    frame->close();
    return written > 0 ? 0 : 1;
}
