/*
 * Builds a fresh SQLite tag database file for the tests. Any old file at the path is removed
 * first. A Qt SQLite connection with its own name is opened on the file, the shipped SQL text is
 * run, then the extra test rows, and the connection is closed and unregistered. The test rows run
 * after the shipped text, which is run first.
 */
#include "Version3TagsFixture.h"

#include "SqlText.h"
#include "TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <stdexcept>

namespace {

// Each tblObjectTags row names its file tag through TagID (100, 101 or 102). Each TagID matches a
// tblFileTags row inserted first in the same text.
const char* const TestRows = R"SQL(
INSERT INTO tblFileTags (TagID, Tag) VALUES (100, 'V3TEST'), (101, 'V3OTHER'), (102, 'V3THIRD');
INSERT INTO tblObjectTags (TagID, ObjectTag, ObjectType, Descriptor, SubDescriptor1, SubDescriptor2, CurrentTag, Multiple) VALUES
  (100, 'V3TEST', 'TAG', NULL, NULL, NULL, 'V3ANALYSIS', 0),
  (100, 'NOTES', 'NOTES', 'Notes', NULL, NULL, NULL, 0),
  (100, 'LATENOTES', 'NOTES', 'Late notes', NULL, NULL, NULL, 0),
  (100, 'CURVE5', 'TABLE', 'CURVE', 's,V,A', NULL, 'CURVE', 1),
  (100, 'SINGLE', 'TABLE', NULL, 's,V,A', NULL, NULL, 0),
  (100, 'RUN', 'TABLE', 'RUN', NULL, NULL, NULL, 1),
  (100, 'GAPS', 'TABLE', NULL, 's,,A', NULL, NULL, 0),
  (100, 'AREA', 'QUANT', 'Sample Area', NULL, NULL, NULL, 0),
  (100, 'VINIT', 'POTEN', 'Initial E', NULL, NULL, NULL, 0),
  (100, 'ONE', 'ONEPARAM', 'Delay', 'Time (s)', NULL, NULL, 0),
  (100, 'TWO1', 'TWOPARAM', 'Stability', 'Time (s)', 'Drift', NULL, 0),
  (100, 'TWO3', 'TWOPARAM', 'Stability', 'Time (s)', 'Drift', NULL, 1),
  (100, 'BADKIND', 'MLTPARAM', 'x', NULL, NULL, NULL, 0),
  (100, 'IGNORED', '', NULL, NULL, NULL, NULL, 0),
  (100, 'PARTA1', 'TABLE', 'PARTA', 's,V', NULL, 'PARTA', 1),
  (100, 'PARTB1', 'TABLE', 'PARTB', 's,V', NULL, 'PARTB', 1),
  (100, 'PARTC1', 'TABLE', 'PARTC', 's,V', NULL, 'PARTC', 1),
  (100, 'PARTD1', 'TABLE', 'PARTD', 's,V', NULL, 'PARTD', 1),
  (101, 'V3OTHER', 'TAG', NULL, NULL, NULL, 'OTHERANALYSIS', 0),
  (101, 'AREA', 'QUANT', 'Sample Area', NULL, NULL, NULL, 0),
  (102, 'V3THIRD', 'TAG', NULL, NULL, NULL, 'POTENTIODYNAMIC', 0);
)SQL";

} // namespace

void buildVersion3TagDatabase(const QString& path)
{
    // Removing first makes the build start from an empty file, so rows from an earlier run cannot
    // clash with the fixed TagIDs; a missing file is simply not removed.
    QFile::remove(path);
    // A connection name of its own keeps this build apart from the default connection and from any
    // other connection the tests hold.
    const QString connection = QStringLiteral("BuildVersion3Tags");
    {
        // The inner block ends db's life before removeDatabase, since Qt keeps a connection in use
        // while a QSqlDatabase object for it still exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error("no SQLite");
        QFile sql(TestSupport::sourcePath(QStringLiteral("data/databases/ZelvanVersion3Tags.sql")));
        if (!sql.open(QIODevice::ReadOnly))
            throw std::runtime_error("no tag database SQL");
        runSqlText(db, QString::fromUtf8(sql.readAll()));
        // Latin-1 is enough here because the test rows hold only ASCII text.
        runSqlText(db, QString::fromLatin1(TestRows));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
