#include "QcRun.h"

#include "DocumentWindow.h"
#include "MemberCall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

QString besideWithExtension(const QString& dataFile, const char* extension)
{
    const QFileInfo info(dataFile);
    return info.absoluteDir().filePath(info.completeBaseName() + QLatin1String(extension));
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

void QcRun::removeStalePartialReport(const QString& report)
{
    const QByteArray partName = QFile::encodeName(partialReportPathFor(report));
    const int fd = ::open(partName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(partName.constData());
    ::close(fd);
}

bool QcRun::printReport(DocumentWindow& window, const QString& path)
{
    // The report is treated as the document is: a file that may not be written is refused, not replaced.
    const QFileInfo target(path);
    if (target.exists() && (!target.isFile() || !target.isWritable())) {
        m_log(QStringLiteral("QC: no report %1: it may not be written").arg(path));
        return false;
    }
    // Printed under one hidden name beside the report, held with an flock while printing: a file left there by
    // a run that was stopped is nobody's and is taken over; one held is another run's, printing the same report.
    const QString part = partialReportPathFor(path);
    const QByteArray partName = QFile::encodeName(part);
    const int fd = ::open(partName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const auto closePart = qScopeGuard([fd] { ::close(fd); });
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_log(QStringLiteral("QC: no report %1: another run is printing it").arg(path));
        return false;
    }
    auto removePart = qScopeGuard([&partName] { ::unlink(partName.constData()); });
    if (::ftruncate(fd, 0) != 0) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const QString before = lastMessage();
    if (!window.PrintReportToPdf(part) || QFileInfo(part).size() == 0) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, reasonSince(before, QStringLiteral("printing failed"))));
        return false;
    }
    // The report gets the permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (std::rename(partName.constData(), QFile::encodeName(path).constData()) != 0) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    removePart.dismiss();
    m_log(QStringLiteral("QC: report ") + path);
    return true;
}
