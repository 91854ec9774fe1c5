#pragma once
#include <QString>
#include <QStringList>

class cRegistry;

// The list of recently used files, most recent first, kept in one section of the settings store:
// "MaxCount" and "Count" (32-bit integers) and "File1" ... "File<Count>" (texts, " " for an empty entry).
// Indexes run from 1 to MaxFileCount; an index outside raises the subscript error (9).
// Only existing regular files join the list; paths compare exactly, as Linux file names do.
class cMRUFileList
{
public:
    // The main program captions entries "&1  name", the model editor "&1)  name".
    enum class CaptionStyle { MainProgram, ModelEditor };
    explicit cMRUFileList(CaptionStyle style = CaptionStyle::MainProgram) : m_style(style) {}

    qint32 MaxFileCount() const { return qint32(m_entries.size()); }
    // Resizes the list keeping the entries that fit (and the count within them); a differing value
    // below 1 raises the subscript error.
    void setMaxFileCount(qint32 count);
    qint32 FileCount() const { return m_count; }

    QString file(qint32 index) const;
    bool FileExists(qint32 index) const;
    QString MenuCaption(qint32 index) const;

    // The caption text of a path: whole up to 32 characters, else "..." and the path's tail from the
    // leftmost separator ("/" or "\") with at most 32 characters after it.
    static QString captionText(const QString& path);

    // Puts an existing file at the top; a path already listed moves up. A path that names no file
    // changes nothing; a list of capacity 0 raises the subscript error.
    void AddFile(const QString& path);

    // The registry object carries the root and the section. Both trap every error and answer false.
    bool Save(cRegistry& registry) const;
    bool Load(cRegistry& registry);

private:
    const QString& entry(qint32 index) const;

    CaptionStyle m_style;
    QStringList m_entries; // capacity = size
    qint32 m_count = 0;
};
