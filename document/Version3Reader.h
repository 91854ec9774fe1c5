#pragma once
#include "ObjectDatabase.h"
#include "Version3Tags.h"

#include <QString>
#include <QStringList>
#include <functional>

class LineScanner;
class QObject;
class ZelvanObjects;
namespace DocumentModel {
class ZelvanObject;
}

// Reads a version-3 data file into a document's objects in one pass. The file says nothing about its lines
// itself: each line's first field is resolved through the tag database under the file's tag, and becomes an
// analysis tag (a "TAG" row), a notes object, a table or a run of numbered tables, or a parameter object
// made from the object database's class for its type. Every object is complete and loaded when the read ends.
//
// Line ends are CR LF, a lone CR or a lone LF. A table line is followed by its prompts line and its units line;
// the rows begin on the next line and the scan resumes exactly at the first line after them. The file is read
// once, front to back: a table's rows are parsed from the scanner's own buffer. Every failure of the read shows
// one message naming the file, the line and the reason (a TAG line's failures are told by the callee).
//
// Lines the tag database does not resolve are passed over. A file whose tag attaches an analysis but names none
// of its tables (a file of another experiment under a wrong tag) is not read as a document without data: the
// read fails, naming the tables the file holds and those its tag reads.
class Version3Reader
{
public:
    struct Target
    {
        ZelvanObjects* objects = nullptr;
        ObjectDatabase objectDatabase;
        // The path of the file being read: the parent of its objects and the prefix of their keys.
        QString keyPrefix;
        // A "TAG" line's analysis tag; false ends the read as failed (the callee shows its own messages).
        std::function<bool(const QString& analysisTag)> onAnalysisTag;
        std::function<void(int percent)> progress;
    };

    Version3Reader(const Version3Tags& tags, Target target);
    ~Version3Reader();

    // Reads the file under its file tag. False when a line ended the read as failed (the objects added by
    // the read are then removed again) or the file cannot be opened.
    bool read(const QString& path, const QString& fileTag);
    // The keys of the objects this read added, in order.
    const QStringList& addedKeys() const { return m_added; }

    // The texts of the first three lines that are file tags, each cut at its first Tab, in line order. A line
    // among them longer than any line of a data file gives none, and `refusal` (when given) the message that
    // names it.
    static QStringList fileTagCandidates(const QString& path, const Version3Tags& tags, QString* refusal = nullptr);
    // Cuts the line at its first Tab (in the caller's variable) and tells whether it is a file tag.
    static bool CheckFileTag(QString& line, const Version3Tags& tags);
    // The field count of the scanner's line without the empty fields that Tabs at its end make; a line of
    // only Tabs stops at the line's start.
    static int GetFieldNumber(const LineScanner& parser);

private:
    void HandleVersion3Line();
    // The parser's next line of an object's lines; false at the end of the file or when reading fails. A line
    // longer than any line of a data file ends the read (a ReadFailed, thrown).
    bool nextLine();
    void readNotes(const Version3Tags::Row& row);
    void readTables(const Version3Tags::Row& row);
    void readParameter(const Version3Tags::Row& row);
    // One table of the file: Init from the column arrays, its rows from the line after the units line.
    bool readTable(const QString& key, int columns, const QStringList& tags, const QStringList& prompts,
                   const QStringList& units);
    void file(DocumentModel::ZelvanObject* entry);
    // A line not resolved: the start, or a line, of a record laid out as a table (its name alone on its line,
    // then lines that begin with a Tab: prompts, units, rows), which the file tag does not name.
    void passOver(const QString& f1);
    void endPassedOver();
    // Why the file is no document of its tag: it holds tables, none of them one its tag names; else empty.
    QString tablesOfAnotherTag(const QString& fileTag) const;
    // An object of the class; a class that makes none ends the read.
    QObject* create(const QString& progId);
    // Ends the read as failed and says why (nothing when the reason is null: the callee has said it), on the
    // parser's line or on this one.
    void fail(const QString& reason, int line = 0);

    // A table of the file that its tag does not name: its name, line, prompts and the lines after its units.
    struct PassedOver
    {
        QString name;
        int line = 0;
        QStringList prompts;
        int tabLines = 0; // lines beginning with a Tab after its own: the prompts, the units, the rows
    };

    const Version3Tags& m_tags;
    Target m_target;
    Version3Tags::Rows m_rows;
    LineScanner* m_parser = nullptr;
    QString m_path;
    QStringList m_added;
    bool m_readSucceeded = false;
    bool m_analysisTag = false; // a TAG line attached the file's analysis
    int m_tablesRead = 0;
    QList<PassedOver> m_passedOver; // tables, in file order
    PassedOver m_record;           // the record being passed over (no name: none)
};
