/*
 * Looks up which class an object type makes in `tblObjects`, through a Qt SQL connection that must
 * already be open. Every failure comes back as no row, from a closed connection to an empty
 * ProgID.
 */
#include "ObjectDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

bool ObjectDatabase::isAvailable() const
{
    // database(name, false) does not try to open the connection, so a closed connection counts as
    // unavailable and is not reopened.
    return !m_connection.isEmpty() && QSqlDatabase::contains(m_connection) &&
           QSqlDatabase::database(m_connection, false).isOpen();
}

std::optional<ObjectDatabase::Row> ObjectDatabase::lookup(const QString& type) const
{
    if (!isAvailable())
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(QStringLiteral("SELECT CLSID, Name FROM tblObjects WHERE Tag = ? COLLATE NOCASE")))
        return std::nullopt;
    query.addBindValue(type);
    if (!query.exec() || !query.next())
        return std::nullopt;
    Row row{query.value(0).toString(), query.value(1).toString()};
    if (row.progId.isEmpty())
        return std::nullopt;
    return row;
}
