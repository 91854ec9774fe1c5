#pragma once
#include "ObjectHold.h"
#include "PageQuadrant.h"

#include <QObject>
#include <QPointer>
#include <QString>

class DocumentHost;

namespace DocumentModel {

// One entry of a document's or a page's objects: the object itself (a data object, a table, a chart, a grid
// or a view) with its key, its origin and what is needed to re-create it from a saved document. An entry
// made by the data-file reader starts unparsed, with its data file, the file's size and modification time
// when it was indexed, and the byte position of its line.
class ZelvanObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool AutoScale MEMBER m_autoScale)
    Q_PROPERTY(bool Derived MEMBER m_derived)
    Q_PROPERTY(QString Name MEMBER m_name)
    Q_PROPERTY(QString Key MEMBER m_key)
    Q_PROPERTY(QString DataSourceKey MEMBER m_dataSourceKey)
    Q_PROPERTY(QString Parent MEMBER m_parent)
    Q_PROPERTY(QString ObjectType MEMBER m_objectType)
    Q_PROPERTY(QObject* TheObject READ TheObject WRITE setTheObject)
    Q_PROPERTY(QObject* TheControl READ TheControl WRITE setTheControl)
    Q_PROPERTY(QString SuperID MEMBER m_superId)
    Q_PROPERTY(bool Loaded MEMBER m_loaded)
    Q_PROPERTY(int FilePosition MEMBER m_filePosition)
    Q_PROPERTY(int Quadrant MEMBER m_quadrant)

public:
    // An entry is the document's: scripts that reach it never own it.
    explicit ZelvanObject(QObject* parent = nullptr);
    ~ZelvanObject() override;

    QString key() const { return m_key; }
    void setKey(const QString& key) { m_key = key; }
    // The key under which the entry sits in its collection (the Key may later change, as a control name).
    QString collectionKey() const { return m_collectionKey; }
    void setCollectionKey(const QString& key) { m_collectionKey = key; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString parentPath() const { return m_parent; }
    void setParentPath(const QString& path) { m_parent = path; }
    QString objectType() const { return m_objectType; }
    void setObjectType(const QString& progId) { m_objectType = progId; }
    QString superId() const { return m_superId; }
    void setSuperId(const QString& id) { m_superId = id; }
    bool derived() const { return m_derived; }
    void setDerived(bool derived) { m_derived = derived; }
    QString dataSourceKey() const { return m_dataSourceKey; }
    void setDataSourceKey(const QString& key) { m_dataSourceKey = key; }
    bool autoScale() const { return m_autoScale; }
    void setAutoScale(bool value) { m_autoScale = value; }
    int quadrant() const { return m_quadrant; }
    void setQuadrant(int quadrant) { m_quadrant = quadrant; }
    // The quadrant field of a page's foot in the stored record. Documents written before the foot had a flag of its
    // own (which follows the field) placed their notices at the foot by this code: it is still written for the foot,
    // so that such a release places it there, and is no place of its own (a quadrant of 1 to 9) anywhere.
    static constexpr int StoredFootQuadrant = 10;
    // The object is its page's foot (the page's notices): placed across the page's foot by the page itself
    // (ZelvanPage::PlaceNotices), whatever its quadrant says.
    bool pageFoot() const { return m_pageFoot; }
    void setPageFoot(bool foot) { m_pageFoot = foot; }
    // Read from a record written before the foot had a flag of its own (see ZelvanPage::takeStoredFoot).
    bool footUnstated() const { return m_footUnstated; }
    void setFootUnstated(bool unstated) { m_footUnstated = unstated; }
    bool loaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }
    // The reader could not make the entry's object and has said why: the entry stays unparsed and is not read
    // again (each access would say it again).
    bool readFailed() const { return m_readFailed; }
    void setReadFailed(bool failed) { m_readFailed = failed; }
    qint64 filePosition() const { return m_filePosition; }
    void setFilePosition(qint64 position) { m_filePosition = qint32(position); }

    // The object; the entry owns it when it was handed over with owned = true (a parsed data object).
    QObject* TheObject() const { return m_object; }
    void setTheObject(QObject* object) { setObject(object, false); }
    void setObject(QObject* object, bool owned);
    QObject* TheControl() const { return m_control; }
    void setTheControl(QObject* control) { m_control = control; }

    // The data file's state when the line was indexed: the line is parsed only while the file is unchanged.
    qint64 fileSize() const { return m_fileSize; }
    qint64 fileModified() const { return m_fileModified; }
    void setFileStamp(qint64 size, qint64 modifiedMsecs)
    {
        m_fileSize = size;
        m_fileModified = modifiedMsecs;
    }

    // Parses the entry through its document (errors reach the caller).
    void EnsureLoaded(DocumentHost& document) { ensureLoaded(document); }
    void ensureLoaded(DocumentHost& document);

private:
    QString m_key;
    QString m_collectionKey;
    QString m_name;
    QString m_parent;
    QString m_objectType;
    QString m_superId;
    QString m_dataSourceKey;
    QPointer<QObject> m_object;
    bool m_ownsObject = false;
    ObjectHold m_hold; // keeps an object the entry does not own alive
    QPointer<QObject> m_control;
    bool m_autoScale = true;
    bool m_derived = false;
    bool m_loaded = false;
    bool m_readFailed = false;
    bool m_pageFoot = false;
    bool m_footUnstated = false;
    int m_quadrant = QUADALL;
    qint32 m_filePosition = 0;
    qint64 m_fileSize = -1;
    qint64 m_fileModified = 0;
};

} // namespace DocumentModel

// The parameter library has a data object class of the same name; the entry lives in a namespace of its own.
using DocumentModel::ZelvanObject;
