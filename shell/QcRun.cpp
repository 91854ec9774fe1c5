#include "QcRun.h"

#include "DocumentWindow.h"
#include "MemberCall.h"
#include "OwnFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// A partial report of the run's own beside the report: made under a fresh name that nothing was at (so nobody
// else's file can be in its way, and no link there is followed), held with an flock while it lives (a run of the
// same file does not take it for a stopped run's leftover), written only through its descriptor.
class PartialReport
{
public:
    explicit PartialReport(const QString& report) : m_report(report) {}
    ~PartialReport() { drop(); }
    PartialReport(const PartialReport&) = delete;
    PartialReport& operator=(const PartialReport&) = delete;

    bool make(QString& why)
    {
        drop();
        QByteArray name = QFile::encodeName(QcRun::partialReportPathFor(m_report) + QStringLiteral("-XXXXXX"));
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            why = systemError();
            return false;
        }
        ::flock(fd, LOCK_EX | LOCK_NB);
        m_fd = fd;
        m_name = name;
        return true;
    }

    // The bytes of source, from its start, with the permissions of any new file.
    bool write(QFile& source, QString& why)
    {
        if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0 || !source.seek(0)) {
            why = systemError();
            return false;
        }
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        qint64 got;
        while ((got = source.read(chunk.data(), chunk.size())) > 0) {
            for (qint64 done = 0; done < got;) {
                const ssize_t n = ::write(m_fd, chunk.constData() + done, size_t(got - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    why = systemError();
                    return false;
                }
                done += n;
            }
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (got < 0 || ::fsync(m_fd) != 0 || ::fchmod(m_fd, 0666 & ~mask) != 0) {
            why = got < 0 ? source.errorString() : systemError();
            return false;
        }
        return true;
    }

    // Renames it to the report while its name still is this file, and tells whether the report then is this
    // file. False with why empty when something took the place of either name meanwhile.
    bool place(QString& why)
    {
        if (!OwnFile::refersTo(QFile::decodeName(m_name), m_fd))
            return false;
        if (::rename(m_name.constData(), QFile::encodeName(m_report).constData()) != 0) {
            why = systemError();
            return false;
        }
        m_name.clear(); // nothing of the run's own is left under it
        return OwnFile::refersTo(m_report, m_fd);
    }

private:
    void drop()
    {
        if (m_fd < 0)
            return;
        if (!m_name.isEmpty())
            ::unlink(m_name.constData()); // the run's own name: whatever took it is no report
        ::close(m_fd);
        m_fd = -1;
    }

    QString m_report;
    QByteArray m_name;
    int m_fd = -1;
};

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

QString QcRun::partialReportPathFor(const QString& report)
{
    const QFileInfo info(report);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".~printing");
}

QString QcRun::withoutData(DocumentWindow& window)
{
    QObject* objects = MemberCall::call(&window, QStringLiteral("Objects")).value.value<QObject*>();
    const int count = objects ? MemberCall::get(objects, QStringLiteral("Count")).value.toInt() : 0;
    for (int i = 1; i <= count; ++i) {
        QObject* entry = MemberCall::call(objects, QStringLiteral("Item"), {i}).value.value<QObject*>();
        QObject* object = entry ? MemberCall::get(entry, QStringLiteral("TheObject")).value.value<QObject*>() : nullptr;
        const MemberCall::Result rows = object ? MemberCall::get(object, QStringLiteral("Rows")) : MemberCall::Result{};
        if (rows.ok() && rows.value.toInt() > 0)
            return QString();
    }
    return QStringLiteral("\"%1\" holds no data rows").arg(window.TheFileName());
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
    // Something of the user's own under a partial report's name that no stopped run left is looked at first.
    const QString inTheWay = removeStalePartialReport(reportPathFor(dataFile));
    if (!inTheWay.isEmpty()) {
        m_log(QStringLiteral("QC: nothing written: ") + inTheWay);
        return false;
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
    // A file made and removed again: the only test that holds for every user (permission bits do not bind
    // the superuser, a read-only mount binds everyone).
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".orvalis-qc-XXXXXX")));
    if (probe.open())
        return true;
    m_log(QStringLiteral("QC: nothing written: the folder \"%1\" cannot be written (%2)").arg(folder, probe.errorString()));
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

QString QcRun::removeStalePartialReport(const QString& report)
{
    const QFileInfo partial(partialReportPathFor(report));
    const QString own = partial.fileName();
    const QDir folder = partial.absoluteDir();
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString refused;
    for (const QString& name : names) {
        if (name != own && !name.startsWith(own + QLatin1Char('-')))
            continue;
        const QString path = folder.filePath(name);
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::geteuid())
            continue; // another user's: it stands in nobody's way
        QString why;
        if (OwnFile::removeLeftover(path, why) == OwnFile::Leftover::Refused && refused.isEmpty())
            refused = why;
    }
    return refused;
}

bool QcRun::printReport(DocumentWindow& window, const QString& path)
{
    // The report is treated as the document is: a file that may not be written is refused, not replaced.
    const QFileInfo target(path);
    if (target.exists() && (!target.isFile() || !target.isWritable())) {
        m_log(QStringLiteral("QC: no report %1: it may not be written").arg(path));
        return false;
    }
    // Printed into a folder of the run's own that nobody else may enter, then written beside the report through
    // the descriptor of a partial report and renamed into place. Should another process take the partial
    // report's name meanwhile, the report is written again under a new one.
    QTemporaryDir privateFolder;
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
    QFile printed(privateFolder.filePath(QStringLiteral("report.pdf")));
    const QString before = lastMessage();
    if (!window.PrintReportToPdf(printed.fileName()) || printed.size() == 0) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, reasonSince(before, QStringLiteral("printing failed"))));
        return false;
    }
    if (!printed.open(QIODevice::ReadOnly)) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, printed.errorString()));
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
              .arg(path, why.isEmpty() ? QStringLiteral("its partial file was replaced while it was written") : why));
    return false;
}
