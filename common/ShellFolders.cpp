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
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

} // namespace

QString ShellFolders::programData()
{
    if (!programDataOverride().isEmpty())
        return programDataOverride();
    const QString fromEnv = qEnvironmentVariable("ORVALIS_APPDATA");
    if (!fromEnv.isEmpty())
        return clean(fromEnv);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : clean(data + QStringLiteral("/Zelvan Instruments/Orvalis"));
}

QString ShellFolders::commonDocuments()
{
    if (!documentsOverride().isEmpty())
        return documentsOverride();
    const QString fromEnv = qEnvironmentVariable("ORVALIS_DOCUMENTS");
    if (!fromEnv.isEmpty())
        return clean(fromEnv);
    return clean(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void ShellFolders::setProgramData(const QString& path)
{
    programDataOverride() = clean(path);
}

void ShellFolders::setCommonDocuments(const QString& path)
{
    documentsOverride() = clean(path);
}
