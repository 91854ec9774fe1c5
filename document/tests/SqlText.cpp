/*
 * Runs an SQL text one statement at a time, splitting it at each ';', and throws runtime_error at
 * the first statement that fails.
 */
#include "SqlText.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

void runSqlText(QSqlDatabase& db, QString text)
{
    // Comments are removed first, so a ';' inside one does not split a statement.
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    for (const QString& statement : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw std::runtime_error(query.lastError().text().toStdString());
    }
}
