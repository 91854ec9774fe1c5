/*
 * Resolves the two shared base folders. A path fixed by a setter wins, then an environment
 * variable, then the desktop's standard location. The overrides live in function-local statics, so
 * they exist before any setter runs and every caller sees the same ones.
 */
#include "ShellFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString& programDataOverride()
{
    static QString path;
    return path;
}

QString& documentsOverride()
{
    static QString path;
    return path;
}

QString clean(const QString& path)
{
    // Empty stays empty so that it still means "no override" in lookup.
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

} // namespace

namespace {

// The folder fixed at start-up, else the one the environment names, else the desktop's.
QString lookup(const QString& fixed, const char* variable, const QString& fallback)
{
    if (!fixed.isEmpty())
        return fixed;
    const QString fromEnv = qEnvironmentVariable(variable);
    // Environment values are cleaned here, while fixed paths were already cleaned by their setter.
    return clean(fromEnv.isEmpty() ? fallback : fromEnv);
}

} // namespace

QString ShellFolders::programData()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty standard location leaves the fallback empty rather than a bare relative subfolder.
    return lookup(programDataOverride(), "ORVALIS_APPDATA",
                  data.isEmpty() ? QString() : data + QStringLiteral("/Zelvan Instruments/Orvalis"));
}

QString ShellFolders::commonDocuments()
{
    return lookup(documentsOverride(), "ORVALIS_DOCUMENTS", QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void ShellFolders::setProgramData(const QString& path)
{
    programDataOverride() = clean(path);
}

void ShellFolders::setCommonDocuments(const QString& path)
{
    documentsOverride() = clean(path);
}
