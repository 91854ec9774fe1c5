/*
 * Keeps object entries in a list for order and a case-folded hash for lookup, and append keeps the
 * two in step. Item, ItemObject and Write parse unparsed entries lazily through the owning
 * DocumentHost and turn a parse failure into a message. Remove and Clear first have the owner
 * remove an entry's control, then drop the entry from both containers and delete it. Write and
 * Read exchange a count followed by one framed record per entry, so that one bad record can be
 * skipped without losing the rest of the block.
 */
#include "ZelvanObjects.h"

#include "AutomationError.h"
#include "ByteStream.h"
#include "CollectionKey.h"
#include "ClassRegistry.h"
#include "DocumentHost.h"
#include "DocumentStream.h"
#include "MemberCall.h"
#include "modUtilities.h"
#include "MessageService.h"
#include "ZelvanObject.h"

#include <QJSEngine>
#include <limits>
#include <memory>

namespace {

// Reads a member by name through MemberCall and gives an empty string for a null object or a
// failed read; ok tells a missing member apart from an empty value.
QString textMember(QObject* object, const char* member, bool* ok = nullptr)
{
    const MemberCall::Result result = object ? MemberCall::get(object, QString::fromLatin1(member)) : MemberCall::Result{};
    if (ok)
        *ok = object && result.ok();
    return object && result.ok() ? result.value.toString() : QString();
}

// Null for a null object, a failed read, or a value that does not hold an object pointer.
QObject* objectMember(QObject* object, const char* member)
{
    if (!object)
        return nullptr;
    const MemberCall::Result result = MemberCall::get(object, QString::fromLatin1(member));
    return result.ok() ? result.value.value<QObject*>() : nullptr;
}

// "<Parent>!<Tag>" of an object, or its Tag alone when it has no parent text.
QString parentKeyOf(QObject* object)
{
    const QString parent = textMember(object, "Parent");
    const QString tag = textMember(object, "Tag");
    return modUtilities::DocumentKey(parent, tag);
}

QString keyText(const QVariant& vKey) { return vKey.toString(); }

} // namespace

ZelvanObjects::ZelvanObjects(QObject* parent) : QObject(parent)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

// The collection is the only owner of its entries: AddWrapper clears an entry's QObject parent and
// Add makes entries without one, so each entry is deleted exactly once.
ZelvanObjects::~ZelvanObjects()
{
    qDeleteAll(m_entries);
}

ZelvanObject* ZelvanObjects::entryOfKey(const QString& key) const
{
    // Keys are case-folded both when stored and when looked up, so "Data" and "DATA" find the same
    // entry.
    return m_byKey.value(key.toCaseFolded());
}

void ZelvanObjects::append(ZelvanObject* entry)
{
    // The index uses the collection key rather than Key, because Key may change later; Remove
    // takes the entry out of the index under the same collection key.
    m_byKey.insert(entry->collectionKey().toCaseFolded(), entry);
    m_entries.append(entry);
}

ZelvanObject* ZelvanObjects::find(const QVariant& vKey) const
{
    // A numeric key is a 1-based position. With 2 entries, position 3 gives null; it does not fall
    // back to a text lookup.
    if (const auto position = CollectionKey::position(vKey))
        return *position >= 1 && *position <= m_entries.size() ? m_entries[int(*position - 1)] : nullptr;
    return entryOfKey(keyText(vKey));
}

ZelvanObject* ZelvanObjects::lookup(const QVariant& vKey) const
{
    // With first file path F and key "T1", "F!T1" is tried before "T1", so the long form wins. A
    // positional key skips this step.
    if (m_owner && !CollectionKey::position(vKey)) {
        const QString first = m_owner->firstFilePath();
        if (!first.isEmpty()) {
            if (ZelvanObject* entry = entryOfKey(first + QLatin1Char('!') + keyText(vKey)))
                return entry;
        }
    }
    return find(vKey);
}

bool ZelvanObjects::Exists(const QString& sKey) const
{
    return lookup(sKey) != nullptr;
}

QString ZelvanObjects::ensureLoaded(ZelvanObject& entry)
{
    // An entry that is already parsed needs no owner; only an unparsed one fails without a
    // document.
    if (entry.loaded())
        return QString();
    if (!m_owner)
        return QStringLiteral("The object's document is not available.");
    try {
        entry.ensureLoaded(*m_owner);
    } catch (const AutomationError& e) {
        return e.description().isEmpty() ? QStringLiteral("The object could not be read.") : e.description();
    }
    return QString();
}

ZelvanObject* ZelvanObjects::Item(const QVariant& vKey)
{
    ZelvanObject* entry = lookup(vKey);
    if (!entry)
        return nullptr;
    const QString failure = ensureLoaded(*entry);
    if (!failure.isEmpty()) {
        // Item reports the failure and returns nothing, so callers never get an unparsed entry
        // from it.
        MessageService::show(QStringLiteral("Unable to access object '%1'.").arg(keyText(vKey)), failure,
                             MessageService::Icon::Critical);
        return nullptr;
    }
    return entry;
}

QObject* ZelvanObjects::ItemObject(const QVariant& vKey)
{
    ZelvanObject* entry = lookup(vKey);
    if (!entry)
        return nullptr;
    const QString failure = ensureLoaded(*entry);
    // Unlike Item, this still returns the entry's object after a failure, and that object can be
    // null for an entry that never parsed.
    if (!failure.isEmpty())
        MessageService::show(failure, QStringLiteral("Unable to access object '%1'...").arg(keyText(vKey)),
                             MessageService::Icon::Critical);
    return entry->TheObject();
}

ZelvanObject* ZelvanObjects::Add(QObject* obObject)
{
    // The document is marked changed before the null check, so even a call with no object marks
    // it.
    if (m_owner)
        m_owner->setDirty(true);
    if (!obObject)
        return nullptr;
    auto* entry = new ZelvanObject;
    entry->setDerived(MemberCall::get(obObject, QStringLiteral("Derived")).value.toBool());
    entry->setSuperId(textMember(obObject, "SuperID"));
    entry->setLoaded(true);
    const QString parent = textMember(obObject, "Parent");
    bool hasProgId = false;
    bool hasTag = false;
    entry->setObjectType(textMember(obObject, "ProgID", &hasProgId));
    const QString tag = textMember(obObject, "Tag", &hasTag);
    QObject* source = objectMember(obObject, "DataSource");
    QString key = modUtilities::DocumentKey(parent, tag);
    // An object without a ProgID or Tag member is keyed by its DataSource's Tag instead: an object
    // with no Tag whose source is tagged "T" is keyed "T".
    if (!hasProgId || !hasTag)
        key = textMember(source, "Tag");
    if (key.isEmpty()) {
        delete entry;
        return nullptr;
    }
    // Each pass appends another "1": if "T" and "T1" are taken, the key becomes "T11".
    while (entryOfKey(key))
        key += QLatin1Char('1');
    entry->setKey(key);
    entry->setCollectionKey(key);
    entry->setDataSourceKey(textMember(source, "Tag"));
    // setTheObject passes owned = false, so the entry keeps the script's object alive without ever
    // deleting it.
    entry->setTheObject(obObject);
    append(entry);
    return entry;
}

bool ZelvanObjects::AddWrapper(ZelvanObject* entry)
{
    if (!entry)
        return false;
    // On a duplicate key the entry is deleted, so the caller must not use the pointer after a
    // false result.
    if (entryOfKey(entry->key())) {
        delete entry;
        return false;
    }
    // Detaching the entry from its parent leaves the collection as its sole deleter.
    entry->setParent(nullptr);
    entry->setCollectionKey(entry->key());
    append(entry);
    return true;
}

void ZelvanObjects::removeControlOf(ZelvanObject& entry)
{
    // Without an owner, the control is left where it is.
    if (m_owner && entry.TheControl())
        m_owner->removeControl(entry.TheControl());
}

void ZelvanObjects::Remove(const QVariant& vKey)
{
    // Remove uses find, not lookup, so the short form is not widened with the first file's path;
    // the key must match the entry as stored.
    ZelvanObject* entry = find(vKey);
    if (!entry)
        return;
    removeControlOf(*entry);
    m_byKey.remove(entry->collectionKey().toCaseFolded());
    m_entries.removeOne(entry);
    delete entry;
}

void ZelvanObjects::Clear()
{
    // Controls are removed through the owner while the entries still exist, and only then are the
    // entries deleted.
    for (ZelvanObject* entry : std::as_const(m_entries))
        removeControlOf(*entry);
    qDeleteAll(m_entries);
    m_entries.clear();
    m_byKey.clear();
}

QVariantList ZelvanObjects::TheCollection() const
{
    return CollectionKey::items(m_entries);
}

bool ZelvanObjects::writeRecord(ByteStream& out, ZelvanObject& entry) const
{
    // Before saving, the data source key is refreshed from the live DataSource: "Parent!Tag" when
    // the source has parent text, else its Tag; with neither, the stored key stays.
    if (QObject* source = objectMember(entry.TheObject(), "DataSource")) {
        if (!textMember(source, "Parent").isEmpty())
            entry.setDataSourceKey(parentKeyOf(source));
        else if (!textMember(source, "Tag").isEmpty())
            entry.setDataSourceKey(textMember(source, "Tag"));
    }
    bool ok = DocumentStream::writeText(out, entry.name());
    ok = ok && DocumentStream::writeText(out, entry.parentPath());
    ok = ok && DocumentStream::writeText(out, entry.objectType());
    ok = ok && DocumentStream::writeText(out, entry.key());
    ok = ok && DocumentStream::writeBool(out, entry.derived());
    ok = ok && DocumentStream::writeText(out, entry.superId());
    ok = ok && DocumentStream::writeText(out, entry.dataSourceKey());
    // A derived entry stores no object; Read re-creates it from its SuperID.
    if (ok && !entry.derived())
        ok = out.writeObject(entry.TheObject());
    // A page foot writes 10 in the quadrant field and then a true flag, so older readers still
    // place it at the foot.
    ok = ok && DocumentStream::writeInt32(out, entry.pageFoot() ? ZelvanObject::StoredFootQuadrant : entry.quadrant());
    return ok && DocumentStream::writeBool(out, entry.pageFoot());
}

bool ZelvanObjects::Write(ByteStream& stream)
{
    // Each record is a frame of its own. An entry whose object cannot be made is left out (with its message) and
    // the count is of the records that follow; a record that cannot be written fails the block, naming its
    // object and why on the stream, so that no save goes on without it.
    QList<ZelvanObject*> written;
    for (ZelvanObject* entry : std::as_const(m_entries)) {
        const QString failure = ensureLoaded(*entry);
        if (!failure.isEmpty())
            MessageService::show(QStringLiteral("Unable to access object '%1'.").arg(entry->key()), failure,
                                 MessageService::Icon::Critical);
        // The count must equal the number of frames that follow, so entries are filtered first. A
        // derived entry is always kept; any other entry is kept only while it has an object.
        if (entry->derived() || entry->TheObject())
            written.append(entry);
    }
    if (!DocumentStream::writeCount(stream, int(written.size())))
        return false;
    for (ZelvanObject* entry : std::as_const(written)) {
        QString reason;
        const bool ok = DocumentStream::writeFramed(stream, [&](ByteStream& out) {
            if (writeRecord(out, *entry))
                return true;
            // The record's own failure text is kept; when it is empty, the outer stream's
            // writeFailure names the cause instead.
            reason = out.writeFailure();
            return false;
        });
        if (!ok)
            return stream.refuse(QStringLiteral("the object \"%1\" could not be written: %2")
                                     .arg(entry->key(), reason.isEmpty() ? stream.writeFailure() : reason));
    }
    return true;
}

std::unique_ptr<ZelvanObject> ZelvanObjects::readRecord(ByteStream& in, qint64 end, QString& key) const
{
    auto entry = std::make_unique<ZelvanObject>();
    entry->setName(DocumentStream::readText(in));
    entry->setParentPath(DocumentStream::readText(in));
    entry->setObjectType(DocumentStream::readText(in));
    entry->setKey(DocumentStream::readText(in));
    // The key is not yet set when this throws, so Read names the record "record n".
    if (entry->key().isEmpty())
        throw AutomationError(QStringLiteral("An object without a key cannot be read."), QStringLiteral("ThisDocument"));
    key = entry->key();
    entry->setDerived(DocumentStream::readBool(in));
    entry->setSuperId(DocumentStream::readText(in));
    entry->setDataSourceKey(DocumentStream::readText(in));
    if (entry->derived()) {
        // The object comes from the class registry by SuperID and is owned by the entry.
        entry->setObject(ClassRegistry::instance().create(entry->superId()), true);
    } else {
        QObject* object = nullptr;
        try {
            // A read error is re-thrown with this record's context, and Read records its
            // description as the reason.
            object = in.takeObject();
        } catch (const AutomationError& e) {
            throw AutomationError(QStringLiteral("its object could not be read (%1)").arg(e.description()),
                                  QStringLiteral("ThisDocument"));
        }
        if (!object)
            throw AutomationError(QStringLiteral("it holds no object."), QStringLiteral("ThisDocument"));
        entry->setObject(object, true);
    }
    entry->setLoaded(true);
    // Quadrant and foot flag are read only for data version 530 or later; older records keep the
    // default quadrant.
    if (m_owner && m_owner->zDataVersion() >= 530) {
        entry->setQuadrant(DocumentStream::readInt32(in));
        // The foot flag follows the quadrant; a record written before it has none (its page decides, see
        // ZelvanPage::takeStoredFoot).
        if (in.pos() < end)
            entry->setPageFoot(DocumentStream::readBool(in));
        else
            entry->setFootUnstated(true);
    }
    return entry;
}

void ZelvanObjects::Read(ByteStream& stream)
{
    // No limit on the count; a block with no records to refuse needs no tooMany text.
    Read(stream, std::numeric_limits<int>::max(), {});
}

void ZelvanObjects::Read(ByteStream& stream, int maxEntries, const std::function<QString(int)>& tooMany)
{
    const int count = DocumentStream::readCount(stream);
    // The count is refused before any record is read, so nothing is added from an oversized block.
    if (count > maxEntries)
        throw AutomationError(tooMany ? tooMany(count) : QStringLiteral("The block holds too many objects."),
                              QStringLiteral("ZelvanObjects"));
    for (int i = 0; i < count; ++i) {
        // A frame that runs past the stream ends the read; a record that cannot be made inside a complete frame
        // is left out with its reason, and the next record is read from where its frame says.
        std::unique_ptr<ZelvanObject> entry;
        QString key;
        // This default reason applies when the frame is not read completely and no description was
        // caught.
        QString reason = QStringLiteral("it does not end where its frame ends.");
        const bool read = DocumentStream::readFramed(stream, [&](ByteStream& in, qint64 end) {
            try {
                entry = readRecord(in, end, key);
            } catch (const AutomationError& e) {
                reason = e.description();
                // Re-throwing lets readFramed see the failure, while reason keeps the description
                // for leftOut.
                throw;
            }
        });
        if (key.isEmpty())
            key = QStringLiteral("record %1").arg(i + 1);
        // A failed or empty read is left out with its reason; a complete record whose key is
        // already in use is left out as a duplicate.
        if (!read || !entry)
            m_leftOut.append({key, reason});
        else if (!AddWrapper(entry.release()))
            m_leftOut.append({key, QStringLiteral("its key is taken by an earlier object.")});
    }
}
