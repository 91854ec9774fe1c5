#pragma once
#include "CollectionKey.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class ByteStream;
class DocumentHost;

// One data file of a document.
class ZelvanFile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Path MEMBER m_path)
public:
    // The entry is the document's: scripts that reach it never own it.
    explicit ZelvanFile(const QString& path = QString(), QObject* parent = nullptr);
    QString path() const { return m_path; }
    QString key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }

private:
    QString m_path;
    QString m_key;
};

// The data files of a document in the order they were added, the first being the document's own file. Keys
// are generated: "F" and a five-digit number counted per list from 1, never reused.
class ZelvanFiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ID READ ID WRITE setID)
    Q_PROPERTY(int Count READ Count)
    Q_CLASSINFO("DefaultMember", "Item")
public:
    explicit ZelvanFiles(QObject* parent = nullptr);
    ~ZelvanFiles() override;

    QString ID() const { return m_id.value(); }
    // Only the first assignment takes effect.
    void setID(const QString& id) { m_id.assign(id); }

    // Overlays the data file on the document and lists it; otherwise the entry already listed under exactly
    // this path, or nothing.
    Q_INVOKABLE ZelvanFile* Add(const QString& sPath);
    Q_INVOKABLE void Remove(const QVariant& vKey);
    Q_INVOKABLE ZelvanFile* Item(const QVariant& vKey) const;
    Q_INVOKABLE void Clear();
    Q_INVOKABLE QVariantList TheCollection() const;
    // What a script's enumeration walks: the items in collection order.
    Q_INVOKABLE QVariantList NewEnum() const { return TheCollection(); }
    int Count() const { return int(m_files.size()); }
    // File dialogs (Filter: "Description|pattern|..."); an empty StartPath starts in the raw-data folder. A
    // cancelled dialog gives an empty text (BrowseMulti: a list holding one empty text).
    Q_INVOKABLE QString Browse(const QString& Title, const QString& Filter, const QString& StartPath);
    Q_INVOKABLE QStringList BrowseMulti(const QString& Title, const QString& Filter, const QString& StartPath);
    Q_INVOKABLE QString BrowseSave(const QString& Title, const QString& Filter, const QString& StartPath);

    void SetOwner(DocumentHost* owner) { m_owner = owner; }
    // The next generated key; empty once the counter is used up.
    QString NextKey();
    bool AddFile(ZelvanFile* file);
    const QList<ZelvanFile*>& files() const { return m_files; }
    bool Write(ByteStream& stream) const;
    void Read(ByteStream& stream);

private:
    QStringList browse(int kind, const QString& title, const QString& filter, const QString& startPath) const;

    QList<ZelvanFile*> m_files;
    WriteOnceText m_id;
    qint16 m_counter = 0;
    DocumentHost* m_owner = nullptr;
};
