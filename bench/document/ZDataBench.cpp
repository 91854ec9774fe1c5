// Save As and reopen of a compound document holding a 262,144-row, 9-column table, through the document's own
// container writer and reader: the body written into a new container beside the file, committed and renamed
// into place; then the container opened, "DocumentInfo" and the body read back, with every page rebuilt.
// Prints one JSON line: {"save_ms", "open_ms", "save_cpu_ms", "open_cpu_ms", "save_faults", "open_faults",
// "bytes"}; the CPU times (user and system, this process) and page-fault counts tell the work apart from
// waiting on a loaded machine.
//
//     bench_zdata FOLDER
#include "AnalysisObjects.h"
#include "AutomationError.h"
#include "CompoundFile.h"
#include "DocumentBody.h"
#include "DocumentInfo.h"
#include "DocumentStream.h"
#include "FakeDocumentHost.h"
#include "ZDataFile.h"
#include "ZelvanFiles.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPages.h"
#include "ZelvanTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// The table's size; the read-back check after the open compares the table against these two
// numbers.
constexpr int Rows = 262144;
constexpr int Columns = 9;

// CPU time of the whole process, user and system, in milliseconds; for example, 2 s and
// 500,000,000 ns give 2500 ms. Only the difference of two calls is used.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Minor and major faults taken so far by this process; only the difference of two calls is used.
long pageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// Column names are C0 to C8, passed as all three name lists. The value at column c, row r is
// r*0.001 + c, so row 1000 of column 2 holds 3.0. The array is sized and indexed column first.
ZelvanTable* makeTable()
{
    auto* table = new ZelvanTable;
    QStringList names;
    for (int c = 0; c < Columns; ++c)
        names << QStringLiteral("C%1").arg(c);
    table->Init(QStringLiteral("CURVE"), QStringLiteral("Curve"), names, names, names);
    FloatArray2D data(Columns, Rows);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            data.at(c, r) = float(r) * 0.001f + float(c);
    table->AddArray(data);
    return table;
}

} // namespace

int main(int argc, char** argv)
{
    // Always offscreen, set over any platform the environment already names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_zdata FOLDER\n");
        return 2;
    }
    registerAnalysisObjectsClasses();
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Bench.ZData");

    // The same current version is written into DocumentInfo below. The reading host takes its
    // version from what is read back.
    FakeDocumentHost host;
    host.version = DocumentInfo::CurrentVersion;
    ZelvanObjects objects;
    ZelvanPages pages;
    ZelvanFiles files;
    objects.SetOwner(&host);
    pages.SetOwner(&host);
    files.SetOwner(&host);
    // One table entry under the key that is looked up after the open, plus one page and one file
    // entry, so every part of the body has content.
    auto* entry = new ZelvanObject;
    entry->setKey(QStringLiteral("/data/Bench.DTA!CURVE"));
    entry->setObjectType(ZelvanTable::ProgId);
    entry->setObject(makeTable(), true);
    entry->setLoaded(true);
    objects.AddWrapper(entry);
    pages.Add(QStringLiteral("CURVE"), QStringLiteral("CURVE"));
    files.AddFile(new ZelvanFile(QStringLiteral("/data/Bench.DTA")));
    // The parts hold the three collections by pointer, so these must outlive the write.
    const DocumentBody::Parts parts{QStringLiteral("Polarization.ZScript"), QStringLiteral("POTENTIODYNAMIC"), &objects,
                                    &pages, &files};

    try {
        QElapsedTimer timer;
        timer.start();
        const double saveCpuStart = cpuMs();
        const long saveFaultsStart = pageFaults();
        // Any failed write throws AutomationError out of the lambda, and the catch at the end
        // reports it.
        ZDataFile::writeAtomically(path, [&](const std::shared_ptr<CompoundFile>& container) {
            auto body = container->root().createStream(QStringLiteral("ThisDocument"));
            auto info = container->root().createStream(QStringLiteral("DocumentInfo"));
            // The body's name and a flag come before the body itself. The open reads them back in
            // the same order before readBlocks, so the two sequences must match.
            DocumentStream::writeText(body->values(), QStringLiteral("ThisDocument"));
            DocumentStream::writeBool(body->values(), true);
            if (!DocumentBody::write(body->values(), parts, host) ||
                !DocumentInfo{DocumentInfo::CurrentVersion, 1}.write(info->values()))
                throw AutomationError(QStringLiteral("not written"), QStringLiteral("bench"));
        });
        // The save time covers all of writeAtomically, commit and rename included; for example,
        // 12,340,000 ns gives 12.34 ms.
        const double saveMs = double(timer.nsecsElapsed()) / 1e6;
        const double saveCpuMs = cpuMs() - saveCpuStart;
        const long saveFaults = pageFaults() - saveFaultsStart;

        // The clock, CPU time and fault count all start again, so the open's figures leave out the
        // save.
        timer.restart();
        const double openCpuStart = cpuMs();
        const long openFaultsStart = pageFaults();
        std::shared_ptr<CompoundFile> file = ZDataFile::open(path);
        // DocumentInfo is read first so the reader's version is set before the body is parsed.
        auto info = file->root().openStream(QStringLiteral("DocumentInfo"));
        auto body = file->root().openStream(QStringLiteral("ThisDocument"));
        DocumentStream::readText(body->values());
        DocumentStream::readBool(body->values());
        // A separate host, so nothing the writing host holds carries into the read.
        FakeDocumentHost reader;
        reader.version = DocumentInfo::read(info->values()).version;
        DocumentBody::Blocks blocks = DocumentBody::readBlocks(body->values(), reader);
        // Controls are rebuilt on the read pages before the page objects are restored. The parts
        // take raw pointers out of blocks, which stay valid while blocks lives.
        DocumentBody::rebuildControls(*blocks.pages, reader);
        const DocumentBody::Parts read{blocks.scriptPath, blocks.analysisTag, blocks.objects.get(), blocks.pages.get(),
                                       blocks.files.get()};
        DocumentBody::restorePageObjects(body->values(), read, reader);
        // Null when the key is missing or the object is not a table; the check below catches both.
        auto* table = qobject_cast<ZelvanTable*>(blocks.objects->ItemObject(QStringLiteral("/data/Bench.DTA!CURVE")));
        // The open time stops once the table is found, before the check and the printing.
        const double openMs = double(timer.nsecsElapsed()) / 1e6;
        const double openCpuMs = cpuMs() - openCpuStart;
        const long openFaults = pageFaults() - openFaultsStart;
        if (!table || table->Rows() != Rows || table->Columns() != Columns) {
            std::fprintf(stderr, "the table did not read back\n");
            return 1;
        }
        // bytes is the size of the finished file at its final path.
        std::printf("{\"save_ms\": %.2f, \"open_ms\": %.2f, \"save_cpu_ms\": %.2f, \"open_cpu_ms\": %.2f, "
                    "\"save_faults\": %ld, \"open_faults\": %ld, \"bytes\": %lld}\n",
                    saveMs, openMs, saveCpuMs, openCpuMs, saveFaults, openFaults,
                    static_cast<long long>(QFileInfo(path).size()));
    } catch (const AutomationError& e) {
        // Failures in writing or reading end the run with status 1.
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
