#pragma once
#include <QString>

// Opens an in-memory object database made from the shipped SQL text under a connection of that name, and
// closes it again.
class ObjectDatabaseFixture
{
public:
    explicit ObjectDatabaseFixture(const QString& connection);
    ~ObjectDatabaseFixture();
    QString connection() const { return m_connection; }

private:
    QString m_connection;
};
