#pragma once
#include <functional>
#include "CollectionKey.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

class ByteStream;
class DocumentHost;
namespace DocumentModel {
class ZelvanObject;
}
using DocumentModel::ZelvanObject;

// A keyed collection of object entries in the order they were added; keys compare without regard to case.
// A document has one for the objects read from its data files and the tables analyses add; every page has
// one for the objects placed on it. A short key means the object of the document's first data file.
class ZelvanObjects : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ID READ ID WRITE setID)
    Q_PROPERTY(int Count READ Count)
    Q_CLASSINFO("DefaultMember", "ItemObject")

public:
    // The collection is the document's (or its page's): scripts that reach it never own it.
    explicit ZelvanObjects(QObject* parent = nullptr);
    ~ZelvanObjects() override;

    QString ID() const { return m_id.value(); }
    // Only the first assignment takes effect.
    void setID(const QString& id) { m_id.assign(id); }

    // Wraps an object the caller made and adds the entry; a key in use is made unique by appending "1"
    // until it is free. Nothing when no key can be formed. Marks the document changed in any case.
    Q_INVOKABLE ZelvanObject* Add(QObject* obObject);
    Q_INVOKABLE void Remove(const QVariant& vKey);
    // The object of the entry (parsed first when needed), or nothing.
    Q_INVOKABLE QObject* ItemObject(const QVariant& vKey);
    // The entry (parsed first when needed), or nothing when there is none or its parse failed.
    Q_INVOKABLE ZelvanObject* Item(const QVariant& vKey);
    Q_INVOKABLE bool Exists(const QString& sKey) const;
    Q_INVOKABLE void Clear();
    Q_INVOKABLE QVariantList TheCollection() const;
    // What a script's enumeration walks: the items in collection order.
    Q_INVOKABLE QVariantList NewEnum() const { return TheCollection(); }
    int Count() const { return int(m_entries.size()); }

    // Within the program.
    void SetOwner(DocumentHost* owner) { m_owner = owner; }
    DocumentHost* owner() const { return m_owner; }
    // Adds an entry built by the caller under its key; false (the entry is deleted) when the key is in use.
    bool AddWrapper(ZelvanObject* entry);
    // The entry under the key itself (or a 1-based position for a number), without the long form.
    ZelvanObject* find(const QVariant& vKey) const;
    // The entry under "<first file>!<key>", then under the key itself; never parses.
    ZelvanObject* lookup(const QVariant& vKey) const;
    const QList<ZelvanObject*>& entries() const { return m_entries; }
    // The object-list block of the document stream: the count of records, then each record as a frame of its
    // own. Write leaves out an entry whose object cannot be made and returns false when a record could not be
    // written (the stream's writeFailure names the object and says why); Read throws AutomationError for a block
    // that ends early and leaves out a record it cannot make (leftOut names each with its reason).
    bool Write(ByteStream& stream);
    void Read(ByteStream& stream);
    // The same, refusing a block of more than maxEntries records (AutomationError with tooMany(count)) before
    // reading any of them.
    void Read(ByteStream& stream, int maxEntries, const std::function<QString(int)>& tooMany);
    // A record Read left out: its object's key ("record <n>" when even that could not be read) and why.
    struct LeftOut
    {
        QString key;
        QString reason;
    };
    const QList<LeftOut>& leftOut() const { return m_leftOut; }
    int skippedRecords() const { return int(m_leftOut.size()); }

private:
    // The entry under the key (compared without regard to case), through the index: adding and finding take
    // constant time however many entries there are.
    ZelvanObject* entryOfKey(const QString& key) const;
    void append(ZelvanObject* entry);
    // Parses an unparsed entry; the failure's description, or empty on success.
    QString ensureLoaded(ZelvanObject& entry);
    void removeControlOf(ZelvanObject& entry);
    bool writeRecord(ByteStream& out, ZelvanObject& entry) const;
    // Sets key as soon as it is read, so that a record that fails after it is named by it; end is where the
    // record's frame ends (fields a later release appends are read only when the frame holds them).
    std::unique_ptr<ZelvanObject> readRecord(ByteStream& in, qint64 end, QString& key) const;

    QList<ZelvanObject*> m_entries;
    QHash<QString, ZelvanObject*> m_byKey; // case-folded collection key -> entry
    WriteOnceText m_id;
    DocumentHost* m_owner = nullptr;
    QList<LeftOut> m_leftOut;
};
