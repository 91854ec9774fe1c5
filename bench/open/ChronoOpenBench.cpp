// The open of a 262,144-row chronoamperometry file (older dialect, written by tools/make_examples.py
// --chrono-rows) in the program itself, offscreen: the main window's open makes the document window, the file
// is indexed and parsed, the shipped script chosen by the file's tag lays the document out (a chart and a grid
// of the table), and the window is laid out and painted once; then the document is closed. Beside it the peer
// does the same work its way (PeerOpen.h).
//
//   bench_chrono_open --data-file=PATH [--serve | --rounds=N]
//
// Works: "OrvalisOpen" and "PeerOpen"; bench/open/compare.py runs them alternately. Target: the open at most
// 0.5 s.
#include "AppShell.h"
#include "Application.h"
#include "BenchRounds.h"
#include "ChartEnvironment.h"
#include "PeerOpen.h"
#include "QuarroDoc.h"
#include "ZelvanObjects.h"
#include "ZelvanOptions.h"
#include "ZelvanPages.h"
#include "ZelvanTable.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int Rows = 262144;
QString dataFile;
AppShell* shell = nullptr;

void orvalisOpen()
{
    MainFrame& frame = *shell->mainFrame();
    auto* doc = qobject_cast<QuarroDoc*>(frame.InternalOpen(dataFile, true));
    if (!doc)
        throw std::runtime_error("the file did not open");
    QApplication::processEvents(); // layout and the first paint
    auto* table = qobject_cast<ZelvanTable*>(qobject_cast<ZelvanObjects*>(doc->Objects())->ItemObject(dataFile + QStringLiteral("!CURVE")));
    const bool whole = table && table->Rows() == Rows && qobject_cast<ZelvanPages*>(doc->Pages())->Count() >= 2;
    frame.closeDocumentWindow(doc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!whole)
        throw std::runtime_error("the document does not hold the whole table on its pages");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Folders of its own, the data folder seeded from the build's staged copy as at a first start.
    QTemporaryDir folders;
    qputenv("ORVALIS_APPDATA", folders.filePath(QStringLiteral("appdata")).toLocal8Bit());
    qputenv("ORVALIS_DOCUMENTS", folders.filePath(QStringLiteral("documents")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", folders.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    BenchRounds::DataFileArguments args = BenchRounds::takeDataFile(argc, argv);
    dataFile = QFileInfo(QString::fromLocal8Bit(args.dataFile.c_str())).absoluteFilePath();
    if (args.dataFile.empty() || !QFileInfo(dataFile).isFile()) {
        std::fprintf(stderr, "usage: bench_chrono_open --data-file=PATH [--serve | --rounds=N]\n"
                             "(write the file with: /usr/bin/python3 tools/make_examples.py --chrono-rows 262144 PATH)\n");
        return 2;
    }

    AppShell program;
    program.setUseSessionBus(false);
    program.setDocumentFactory([&program](MainFrame& f) -> DocumentWindow* { return new QuarroDoc(f, program); });
    ChartEnvironment::setOptionsProvider([&program]() -> OptionsChart* {
        return program.application() ? program.application()->options().Chart() : nullptr;
    });
    ChartEnvironment::setMicroSignProvider([&program] { return program.MicroSign(); });
    if (!program.startUp(QString()) || program.hasEnded()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    shell = &program;
    // Standard output carries the answers of --serve alone.
    std::fprintf(stderr, "file: %d rows, %.1f MB\n", Rows, double(QFileInfo(dataFile).size()) / 1e6);
    BenchRounds::Program rounds({{"OrvalisOpen", [] { return BenchRounds::Work(orvalisOpen); }},
                                 {"PeerOpen", [] { return BenchRounds::Work([] { peerOpen(dataFile, Rows); }); }}});
    const int status = rounds.main(int(args.rest.size()), args.rest.data());
    program.mainFrame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell = nullptr;
    return status;
}
