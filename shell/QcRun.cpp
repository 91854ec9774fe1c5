#include "QcRun.h"

#include "DocumentWindow.h"
#include "MemberCall.h"
#include "OwnFile.h"
#include "PdfTrailer.h"
#include "PrivateFolder.h"
#include "RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString besideWithExtension(const QString& dataFile, const char* extension)
{
    const QFileInfo info(dataFile);
    return info.absoluteDir().filePath(info.completeBaseName() + QLatin1String(extension));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The whole of a file that is open for reading at its start.
bool readWhole(QFile& file, QByteArray& bytes, QString& why)
{
    const qint64 size = file.size();
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != size) {
        why = file.error() != QFileDevice::NoError ? file.errorString()
                                                   : QStringLiteral("%1 of its %2 bytes could be read").arg(bytes.size()).arg(size);
        return false;
    }
    return true;
}

// What most likely cut a file of `size` bytes short that was written in folder.
QString whyCutShort(const QString& folder, qint64 size)
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size >= qint64(limit.rlim_cur))
        return QStringLiteral("the limit on file sizes (%1 bytes) was reached").arg(qint64(limit.rlim_cur));
    struct statvfs space = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &space) == 0 && space.f_bavail == 0)
        return QStringLiteral("the temporary folder \"%1\" is full").arg(QFileInfo(folder).absolutePath());
    return QStringLiteral("the temporary folder \"%1\" may be full").arg(QFileInfo(folder).absolutePath());
}

// A partial report of the run's own beside the report: a file in a folder of the run's own made afresh beside it
// (a PrivateFolder, ".<report name>.~XXXXXX": mode 0700, marked, held with an flock while it lives), so that nobody
// else can put anything under the file's name, and a run of the same file does not take it for a stopped run's
// leftover. It is written only through its descriptor and renamed into the report's place through the folder's
// handle. What is left of it goes with the folder, through that handle, and the folder itself only while it is
// still under its name: nothing beside the report is ever removed by its name.
class PartialReport
{
public:
    explicit PartialReport(const QString& report) : m_report(report), m_name(QFileInfo(report).fileName()) {}
    ~PartialReport() { drop(); }
    PartialReport(const PartialReport&) = delete;
    PartialReport& operator=(const PartialReport&) = delete;

    bool make(QString& why)
    {
        drop();
        m_folder = PrivateFolder::beside(m_report, why);
        if (!m_folder)
            return false;
        m_fd = m_folder->createFile(m_name, 0666); // with the permissions of any new file
        if (m_fd < 0) {
            why = systemError();
            m_folder.reset();
            return false;
        }
        return true;
    }

    // The bytes. Written through a descriptor of its own that is closed at the end, so that every write, the sync
    // and the close are known to have succeeded (the file's own stays open to tell the file by), and the file then
    // holds exactly these bytes.
    bool write(const QByteArray& bytes, QString& why)
    {
        if (::ftruncate(m_fd, 0) != 0) {
            why = systemError();
            return false;
        }
        const int out = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        if (out < 0) {
            why = systemError();
            return false;
        }
        bool written = ::lseek(out, 0, SEEK_SET) == 0;
        for (qsizetype done = 0; written && done < bytes.size();) {
            const ssize_t n = ::write(out, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                errno = EIO; // a regular file takes at least one byte or says why not
            written = n > 0;
            done += written ? qsizetype(n) : 0;
        }
        written = written && ::fsync(out) == 0;
        const QString failure = written ? QString() : systemError();
        const bool closed = ::close(out) == 0;
        if (!written || !closed) {
            why = written ? systemError() : failure;
            return false;
        }
        struct stat st = {};
        if (::fstat(m_fd, &st) != 0 || st.st_size != bytes.size()) {
            why = QStringLiteral("it holds %1 bytes of the %2 written").arg(qint64(st.st_size)).arg(bytes.size());
            return false;
        }
        return true;
    }

    // Renames it out of its folder to the report, and tells whether the report then is this file. False with why
    // empty when something took the report's place at once.
    bool place(QString& why)
    {
        if (!m_folder->moveOut(m_name, m_report, why))
            return false;
        return OwnFile::refersTo(m_report, m_fd);
    }

private:
    void drop()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_folder.reset(); // with what is left of the file in it
    }

    QString m_report;
    QString m_name; // in the folder: the report's own
    std::unique_ptr<PrivateFolder> m_folder;
    int m_fd = -1;
};

// Tests of what other users may do to the run's folder while it prints need the run to wait at that moment: with
// ORVALIS_TEST_STOP_BEFORE_PRINTING set (not empty) the run stops itself (SIGSTOP) once its folders are made (the
// one in the temporary folder with the file the report is printed to, and the partial report's beside the report
// with the file in it), just before the report is printed, and goes on when it is sent SIGCONT. Nothing else reads
// it.
void stopForTests()
{
    if (!qEnvironmentVariableIsEmpty("ORVALIS_TEST_STOP_BEFORE_PRINTING"))
        ::raise(SIGSTOP);
}

} // namespace

QcRun::QcRun(Log log, std::function<QString()> lastMessage) : m_log(std::move(log)), m_lastMessage(std::move(lastMessage))
{
}

QString QcRun::documentPathFor(const QString& dataFile)
{
    return besideWithExtension(dataFile, ".ZData");
}

QString QcRun::reportPathFor(const QString& dataFile)
{
    return besideWithExtension(dataFile, ".pdf");
}


QString QcRun::withoutData(DocumentWindow& window)
{
    QObject* objects = MemberCall::call(&window, QStringLiteral("Objects")).value.value<QObject*>();
    const int count = objects ? MemberCall::get(objects, QStringLiteral("Count")).value.toInt() : 0;
    bool rowsHeld = false;
    for (int i = 1; i <= count; ++i) {
        QObject* entry = MemberCall::call(objects, QStringLiteral("Item"), {i}).value.value<QObject*>();
        QObject* object = entry ? MemberCall::get(entry, QStringLiteral("TheObject")).value.value<QObject*>() : nullptr;
        // A table's entry without its table: the table could not be read, and no analysis ran on it.
        if (entry && !object && MemberCall::get(entry, QStringLiteral("Name")).value.toString() == QLatin1String("ZelvanTable")) {
            const QString key = MemberCall::get(entry, QStringLiteral("Key")).value.toString();
            return QStringLiteral("the table %1 of \"%2\" could not be read").arg(key.section(QLatin1Char('!'), -1), window.TheFileName());
        }
        const MemberCall::Result rows = object ? MemberCall::get(object, QStringLiteral("Rows")) : MemberCall::Result{};
        rowsHeld = rowsHeld || (rows.ok() && rows.value.toInt() > 0);
    }
    return rowsHeld ? QString() : QStringLiteral("\"%1\" holds no data rows").arg(window.TheFileName());
}

bool QcRun::writeOutputs(DocumentWindow& window, const QString& dataFile)
{
    if (!folderWritable(QFileInfo(dataFile).absolutePath()))
        return false;
    // Both outputs alike: one that is there and may not be written stops the run before either is written.
    for (const QString& output : {documentPathFor(dataFile), reportPathFor(dataFile)}) {
        const QFileInfo target(output);
        if (target.exists() && (!target.isFile() || !target.isWritable())) {
            m_log(QStringLiteral("QC: nothing written: \"%1\" may not be written").arg(output));
            return false;
        }
    }
    return save(window, documentPathFor(dataFile)) && printReport(window, reportPathFor(dataFile));
}

QString QcRun::lastMessage() const
{
    return m_lastMessage ? m_lastMessage() : QString();
}

QString QcRun::reasonSince(const QString& before, const QString& otherwise) const
{
    const QString now = lastMessage();
    return now.isEmpty() || now == before ? otherwise : now;
}

bool QcRun::folderWritable(const QString& folder)
{
    // Something made and removed again: the only test that holds for every user (permission bits do not bind
    // the superuser, a read-only mount binds everyone). A folder of the run's own, removed through its handle: a
    // file would be removed by its name, which others may have given to a file of the user's meanwhile.
    QString why;
    if (PrivateFolder::in(folder, QStringLiteral(".orvalis-qc-"), why))
        return true;
    const QString reason = systemError();
    m_log(QStringLiteral("QC: nothing written: the folder \"%1\" cannot be written (%2)").arg(folder, reason));
    return false;
}

bool QcRun::save(DocumentWindow& window, const QString& path)
{
    // The document's own save writes a temporary file beside the target and renames it when complete.
    const QString before = lastMessage();
    if (window.InternalSaveAs(path)) {
        m_log(QStringLiteral("QC: saved ") + path);
        return true;
    }
    m_log(QStringLiteral("QC: not saved %1: %2").arg(path, reasonSince(before, QStringLiteral("the save failed"))));
    return false;
}

void QcRun::removeStalePartialReport(const QString& report)
{
    PrivateFolder::removeLeftoversBeside(report);
}

bool QcRun::printReport(DocumentWindow& window, const QString& path)
{
    // The report is treated as the document is: a file that may not be written is refused, not replaced.
    const QFileInfo target(path);
    if (target.exists() && (!target.isFile() || !target.isWritable())) {
        m_log(QStringLiteral("QC: no report %1: it may not be written").arg(path));
        return false;
    }
    // Printed into a folder of the run's own that nobody else may enter, checked to be whole, then written beside
    // the report through the descriptor of a partial report in a folder of its own and renamed into place. Should
    // another process take the report's place at once, the report is written again.
    RunFolder privateFolder;
    if (!privateFolder.isValid()) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, privateFolder.errorString()));
        return false;
    }
    PartialReport part(path);
    QString why;
    if (!part.make(why)) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, why));
        return false;
    }
    // The report is printed into a file made afresh in the folder and read back through its descriptor; the printer
    // reaches it through the folder's handle, so that nothing the folder's name leads to meanwhile is written.
    const QString printedName = QStringLiteral("report.pdf");
    const int printedFd = privateFolder.createFile(printedName);
    const QString notMade = printedFd < 0 ? systemError() : QString();
    QFile printedFile;
    if (printedFd < 0 || !printedFile.open(printedFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        m_log(QStringLiteral("QC: no report %1: \"%2\" cannot be made: %3")
                  .arg(path, privateFolder.path() + QLatin1Char('/') + printedName,
                       printedFd < 0 ? notMade : printedFile.errorString()));
        if (printedFd >= 0)
            ::close(printedFd);
        return false;
    }
    const QString printedPath = privateFolder.pathOf(printedName);
    stopForTests();
    const QString before = lastMessage();
    if (!window.PrintReportToPdf(printedPath)) {
        QString reason = reasonSince(before, QStringLiteral("printing failed"));
        m_log(QStringLiteral("QC: no report %1: %2")
                  .arg(path, reason.replace(printedPath, privateFolder.path() + QLatin1Char('/') + printedName)));
        return false;
    }
    QByteArray printed;
    if (!readWhole(printedFile, printed, why)) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, why));
        return false;
    }
    // The printing does not tell when a write of it failed (a full temporary folder, the limit on file sizes):
    // what it left must end as a whole PDF does (an empty file included).
    const QString cut = PdfTrailer::whyIncomplete(printed);
    if (!cut.isEmpty()) {
        m_log(QStringLiteral("QC: no report %1: the report printed in \"%2\" is not whole (%3): %4")
                  .arg(path, privateFolder.path(), cut, whyCutShort(privateFolder.path(), printed.size())));
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if ((attempt > 0 && !part.make(why)) || !part.write(printed, why))
            break;
        if (part.place(why)) {
            m_log(QStringLiteral("QC: report ") + path);
            return true;
        }
        if (!why.isEmpty())
            break;
    }
    m_log(QStringLiteral("QC: no report %1: %2")
              .arg(path, why.isEmpty() ? QStringLiteral("something else took the report's place each time it was placed") : why));
    return false;
}
