#pragma once
#include <QString>
#include <optional>

// The object database (`tblObjects`): which class an object line of a given type makes. Types compare by
// exact, case-insensitive equality, the type bound as a query parameter.
class ObjectDatabase
{
public:
    struct Row
    {
        QString progId; // the `CLSID` column: the ProgID of the class to create
        QString name;   // the `Name` column: the object's kind
    };

    // Reads through an open Qt SQL connection of that name (empty: no database, every lookup finds nothing).
    explicit ObjectDatabase(QString connectionName = QString()) : m_connection(std::move(connectionName)) {}

    // True when the connection is there and open, so that lookups can be made at all.
    bool isAvailable() const;
    // The first row for the type; nothing when there is none, its ProgID is empty or the query fails.
    std::optional<Row> lookup(const QString& type) const;

private:
    QString m_connection;
};
