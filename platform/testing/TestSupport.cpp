#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

// The folders are compiled into this file alone, so that the test programs' own files are the same in every
// checkout and the compiler cache serves them to all.
namespace {

QString below(const QString& folder, const QString& relative)
{
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

} // namespace

QString sourcePath(const QString& relative)
{
    return QStringLiteral(ORVALIS_SOURCE_DIR "/") + relative;
}

QString buildPath(const QString& relative)
{
    return below(QStringLiteral(ORVALIS_BUILD_DIR), relative);
}

QString stagePath(const QString& relative)
{
    return below(QStringLiteral(ORVALIS_STAGE_DIR), relative);
}

QString stageDocumentsPath(const QString& relative)
{
    return below(QStringLiteral(ORVALIS_STAGE_DOCS), relative);
}

QByteArray fromHex(const char* text)
{
    QByteArray digits(text);
    digits.replace(' ', "").replace('\n', "");
    return QByteArray::fromHex(digits);
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

} // namespace TestSupport
