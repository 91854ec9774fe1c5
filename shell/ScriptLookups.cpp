#include "ScriptLookups.h"

#include "AppSettings.h"
#include "MessageService.h"
#include "ShellContext.h"
#include "ShellFolders.h"
#include "modUtilities.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <optional>

namespace {

const QString CustomDatabase = QStringLiteral("CustomAnalysisScripts.mdb");
const QString StandardDatabase = QStringLiteral("AnalysisScripts.mdb");

// One read-only connection for the life of one lookup, closed and removed when it ends.
class ScriptDatabase
{
public:
    explicit ScriptDatabase(const QString& fileName)
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("orvalis-scripts-%1").arg(counter.fetchAndAddRelaxed(1));
        const QString path = modUtilities::DatabaseFolder() + fileName;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!QFileInfo(path).isFile())
            m_error = QStringLiteral("The database \"%1\" does not exist.").arg(path);
        else if (!db.open())
            m_error = db.lastError().text();
    }
    ~ScriptDatabase()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    ScriptDatabase(const ScriptDatabase&) = delete;
    ScriptDatabase& operator=(const ScriptDatabase&) = delete;

    bool isOpen() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // The "Script Path" of every row of the view whose Tag equals the tag, in the view's order; nullopt when
    // the query fails. A value that is not text is skipped.
    std::optional<QStringList> scriptPaths(const char* view, const QString& tag) const
    {
        std::optional<QStringList> paths;
        {
            QSqlQuery query(QSqlDatabase::database(m_name, false));
            query.prepare(QStringLiteral("SELECT \"Script Path\" FROM %1 WHERE Tag = ? COLLATE NOCASE")
                              .arg(QString::fromLatin1(view)));
            query.addBindValue(tag);
            if (!query.exec())
                return paths;
            paths.emplace();
            while (query.next()) {
                const QVariant v = query.value(0);
                if (!v.isNull() && v.canConvert<QString>())
                    paths->append(v.toString());
            }
        }
        return paths;
    }

private:
    QString m_name;
    QString m_error;
};

QString scriptFolder()
{
    ShellContext* shell = ShellContext::current();
    return shell ? shell->scriptFolder() : QString();
}

QString fullScriptPath(const QString& rowPath)
{
    return scriptFolder() + QLatin1Char('/') + rowPath;
}

// The last row's value, as the rows are read one after another; empty when there is none.
QString lastPath(const std::optional<QStringList>& paths)
{
    return paths && !paths->isEmpty() ? paths->back() : QString();
}

} // namespace

QString modUtilities::DatabaseFolder()
{
    return WithTrailingSeparator(GetAppSetting(AppSettings::MainProgram, QStringLiteral("Paths"),
                                               QStringLiteral("DatabaseDir"),
                                               ShellFolders::programData() + QStringLiteral("/Databases/")));
}

QString modUtilities::ScriptPathFromTag(const QString& tag)
{
    QString kept;
    {
        ScriptDatabase custom(CustomDatabase);
        if (!custom.isOpen()) {
            MessageService::show(custom.error(), QStringLiteral("Unable to open ") + DatabaseFolder() + CustomDatabase,
                                 MessageService::Icon::Critical);
            return NoScript;
        }
        kept = lastPath(custom.scriptPaths("qryScripts", tag));
    }
    return kept.isEmpty() ? StandardScriptPathFromTag(tag) : fullScriptPath(kept);
}

QString modUtilities::StandardScriptPathFromTag(const QString& tag)
{
    QString kept;
    {
        ScriptDatabase standard(StandardDatabase);
        if (standard.isOpen())
            kept = lastPath(standard.scriptPaths("qryScripts", tag));
    }
    if (kept.isEmpty()) {
        MessageService::show(QStringLiteral("No analysis script has been defined for tag '%1'.").arg(tag),
                             QStringLiteral("Unable to process data file..."), MessageService::Icon::Critical);
        return NoScript;
    }
    return fullScriptPath(kept);
}

bool modUtilities::IsOverlayScript(const QString& tag, const QString& scriptPath)
{
    ScriptDatabase standard(StandardDatabase);
    if (!standard.isOpen())
        return false;
    const auto paths = standard.scriptPaths("qryOverlayScripts", tag);
    if (!paths)
        return false;
    for (const QString& row : *paths)
        if (fullScriptPath(row) == scriptPath)
            return true;
    return false;
}
