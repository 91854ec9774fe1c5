#pragma once
#include <QHash>
#include <QString>

// The tag database of version-3 data files ("ZelvanVersion3Tags.mdb"), opened read-only over a connection of
// its own for as long as the object lives. File tags and object tags compare by exact, case-insensitive
// equality (ASCII letters, as the database does), the file's text bound as a value, never as a pattern.
class Version3Tags
{
public:
    enum class Status { Open, NoEngine, NoDatabase };

    // A joined row of a file tag and one of its object tags; null columns read as empty text or false.
    struct Row
    {
        QString objectType;
        QString descriptor;
        QString subDescriptor1;
        QString subDescriptor2;
        QString currentTag;
        bool multiple = false;
    };
    // The object tags of one file tag, by folded object tag; the first row of a tag wins.
    class Rows
    {
    public:
        const Row* find(const QString& objectTag) const;
        void add(const QString& objectTag, const Row& row);
        int size() const { return int(m_rows.size()); }
        // Every row, by folded object tag.
        const QHash<QString, Row>& all() const { return m_rows; }

    private:
        QHash<QString, Row> m_rows;
    };

    explicit Version3Tags(const QString& databasePath);
    ~Version3Tags();
    Version3Tags(const Version3Tags&) = delete;
    Version3Tags& operator=(const Version3Tags&) = delete;

    static constexpr const char* FileName = "ZelvanVersion3Tags.mdb";
    static QString fold(const QString& text);

    Status status() const { return m_status; }
    bool isOpen() const { return m_status == Status::Open; }
    // Is the text a file tag? False when the database is not open or the query fails.
    bool isFileTag(const QString& text) const;
    // Every object row of the file tag, read in one query.
    Rows rowsOf(const QString& fileTag) const;

private:
    QString m_connection;
    Status m_status = Status::NoDatabase;
};
