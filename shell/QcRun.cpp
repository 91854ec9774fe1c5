#include "QcRun.h"

#include "DocumentWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

bool QcRun::writeOutputs(DocumentWindow& window, const QString& dataFile)
{
    if (!folderWritable(QFileInfo(dataFile).absolutePath()))
        return false;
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

bool QcRun::printReport(DocumentWindow& window, const QString& path)
{
    QTemporaryFile part(path + QStringLiteral(".XXXXXX"));
    if (!part.open()) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, part.errorString()));
        return false;
    }
    part.close(); // the printer writes the file by its name; the object still removes it unless renamed
    const QString before = lastMessage();
    if (!window.PrintReportToPdf(part.fileName()) || QFileInfo(part.fileName()).size() == 0) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, reasonSince(before, QStringLiteral("printing failed"))));
        return false;
    }
    // The temporary file was made for its owner alone; the report gets the permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(part.fileName()).constData(), 0666 & ~mask);
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        m_log(QStringLiteral("QC: no report %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    m_log(QStringLiteral("QC: report ") + path);
    return true;
}
