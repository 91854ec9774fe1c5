/*
 * Looks up version-3 tags in a read-only SQLite database, through one named Qt SQL connection per
 * instance. The constructor opens the connection and sets the status; isFileTag and rowsOf query
 * it only while it is open, and the destructor closes and removes it. rowsOf gathers a file tag's
 * object rows into a Rows map keyed by the folded object tag, so that find matches object tags in
 * any ASCII case.
 */
#include "Version3Tags.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <cctype>

namespace {
// Gives each instance its own connection name ("Version3Tags0", "Version3Tags1", ...), so one
// instance never replaces another's connection.
QAtomicInt connectionCount;
}

QString Version3Tags::fold(const QString& text)
{
    QString folded = text;
    // Only ASCII letters are upper-cased: "run1" becomes "RUN1", and other characters stay as they
    // are.
    for (QChar& c : folded)
        if (c.unicode() < 128)
            c = QChar(QLatin1Char(char(std::toupper(c.unicode()))));
    return folded;
}

const Version3Tags::Row* Version3Tags::Rows::find(const QString& objectTag) const
{
    const auto it = m_rows.constFind(fold(objectTag));
    return it == m_rows.constEnd() ? nullptr : &it.value();
}

void Version3Tags::Rows::add(const QString& objectTag, const Row& row)
{
    const QString key = fold(objectTag);
    // The first row for a tag is kept; rowsOf reads in ID order, so the lowest ID wins.
    if (!m_rows.contains(key))
        m_rows.insert(key, row);
}

Version3Tags::Version3Tags(const QString& databasePath)
    : m_connection(QStringLiteral("Version3Tags%1").arg(connectionCount.fetchAndAddRelaxed(1)))
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        m_status = Status::NoEngine;
        return;
    }
    // A missing database file leaves the status as it was, and no connection is added.
    if (!QFileInfo(databasePath).isFile())
        return;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(databasePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open())
        m_status = Status::Open;
}

Version3Tags::~Version3Tags()
{
    // A connection exists only when the driver and the file were found.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool Version3Tags::isFileTag(const QString& text) const
{
    if (!isOpen())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // COLLATE NOCASE makes the tag match in any case; a query that cannot be prepared gives false.
    if (!query.prepare(QStringLiteral("SELECT 1 FROM tblFileTags WHERE Tag = ? COLLATE NOCASE LIMIT 1")))
        return false;
    query.addBindValue(text);
    return query.exec() && query.next();
}

Version3Tags::Rows Version3Tags::rowsOf(const QString& fileTag) const
{
    Rows rows;
    if (!isOpen())
        return rows;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT ObjectTag, ObjectType, Descriptor, SubDescriptor1, SubDescriptor2, "
                                      "CurrentTag, Multiple FROM qryObjectTags WHERE Tag = ? COLLATE NOCASE ORDER BY ID")))
        return rows;
    query.addBindValue(fileTag);
    if (!query.exec())
        return rows;
    while (query.next()) {
        Row row;
        row.objectType = query.value(1).toString();
        row.descriptor = query.value(2).toString();
        row.subDescriptor1 = query.value(3).toString();
        row.subDescriptor2 = query.value(4).toString();
        row.currentTag = query.value(5).toString();
        // Any nonzero integer marks a run of tables.
        row.multiple = query.value(6).toInt() != 0;
        rows.add(query.value(0).toString(), row);
    }
    return rows;
}
