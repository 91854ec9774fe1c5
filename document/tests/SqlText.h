#pragma once
#include <QString>

class QSqlDatabase;

// Runs every statement of an SQL text (its "--" comments dropped) on the database; throws on the first failure.
void runSqlText(QSqlDatabase& db, QString text);
