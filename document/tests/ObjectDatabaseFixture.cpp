#include "ObjectDatabaseFixture.h"

#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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
    QString text = QString::fromUtf8(sql.readAll());
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    for (const QString& statement : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw std::runtime_error(query.lastError().text().toStdString());
    }
}

ObjectDatabaseFixture::~ObjectDatabaseFixture()
{
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}
