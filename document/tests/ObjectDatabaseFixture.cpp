/*
 * Builds an SQLite database in memory under the given connection name and fills it by running the
 * object database SQL text from the source tree. A failure to open the database or the SQL file
 * throws std::runtime_error. Destruction closes and removes the connection.
 */
#include "ObjectDatabaseFixture.h"

#include "SqlText.h"
#include "TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <stdexcept>

ObjectDatabaseFixture::ObjectDatabaseFixture(const QString& connection) : m_connection(connection)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        throw std::runtime_error("no SQLite");
    QFile sql(TestSupport::sourcePath(QStringLiteral("data/databases/ZelvanObjects.sql")));
    if (!sql.open(QIODevice::ReadOnly))
        throw std::runtime_error("no object database SQL");
    runSqlText(db, QString::fromUtf8(sql.readAll()));
}

ObjectDatabaseFixture::~ObjectDatabaseFixture()
{
    // Fetches the handle without opening it, so that closing does not reopen anything, then frees
    // the connection name.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}
