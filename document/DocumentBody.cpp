/*
 * Writes and reads the body of a compound document. write puts the script path, the tag and the
 * three collection blocks, then per page a count and each placed object's key, control record and
 * own state. Reading takes three steps: readBlocks builds fresh collections, rebuildControls makes
 * the tabs and controls from them, and restorePageObjects reads the per-object states that follow
 * and feeds each back through the page-object members. Both sides must keep the same field order.
 */
#include "DocumentBody.h"

#include "AutomationError.h"
#include "ByteStream.h"
#include "DocumentHost.h"
#include "DocumentStream.h"
#include "MemberCall.h"
#include "PageObjectCall.h"
#include "Persistable.h"
#include "ZelvanFiles.h"
#include "ZelvanObject.h"
#include "ZelvanObjectSaver.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"

#include <QBuffer>
#include <QSet>
#include <QWidget>

namespace {

using PageObjectCall::objectValue;
using PageObjectCall::tryCall;
using PageObjectCall::tryPut;

// The record of the control that shows an entry into record: empty when it has none or its class keeps no
// state. False when its state could not be written, with the reason on out.
bool controlRecord(QObject* control, QByteArray& record, ByteStream& out)
{
    // Cleared first so that an object without a persistable control still writes an empty frame,
    // which restore reads as nothing to load.
    record.clear();
    if (!control || !qobject_cast<Persistable*>(control))
        return true;
    QString reason;
    // The control is written into record through a stream of its own, so its failure text is
    // copied to reason and handed on through out.
    if (DocumentStream::framedBytes(record, [&](ByteStream& bytes) {
            if (bytes.writeObject(control))
                return true;
            reason = bytes.writeFailure();
            return false;
        }))
        return true;
    return out.refuse(reason);
}

// What the page object's WriteToStream writes into a stream of its own: empty when it has no such member. False
// when the call failed, with its reason on out.
bool ownState(QObject* object, QByteArray& state, ByteStream& out)
{
    // An object that is null writes an empty state, and restore then skips ReadFromStream for it.
    state.clear();
    if (!object)
        return true;
    // The buffer writes straight into state, so whatever WriteToStream puts into it becomes the
    // frame's content.
    QBuffer buffer(&state);
    buffer.open(QIODevice::WriteOnly);
    const MemberCall::Result written = MemberCall::call(object, QStringLiteral("WriteToStream"), {objectValue(&buffer)});
    // A page object without a WriteToStream member is no failure; only a call that exists and
    // fails refuses the stream.
    return written.ok() || written.missing() || out.refuse(written.error.description());
}

// One placed object's record: its key, its control's record and its own state, each of the last two as a frame.
// False when either could not be made, with the object, its page and the reason on the stream.
bool writePlaced(ByteStream& stream, ZelvanObject& entry, const ZelvanPage& page)
{
    QByteArray record;
    QByteArray state;
    // Short-circuits, so ownState is never called once the control record fails. The reason that
    // helper left as writeFailure is wrapped with the object's key and page.
    if (!controlRecord(entry.TheControl(), record, stream) || !ownState(entry.TheObject(), state, stream))
        return stream.refuse(QStringLiteral("the object \"%1\" on page %2 could not be written: %3")
                                 .arg(entry.key())
                                 .arg(page.index())
                                 .arg(stream.writeFailure()));
    // Key, then record frame, then state frame: the order restorePageObjects reads them in.
    return DocumentStream::writeText(stream, entry.key()) && DocumentStream::writeFrame(stream, record) &&
           DocumentStream::writeFrame(stream, state);
}

// One placed object's state back through the page-object protocol; every failing step is skipped. A control
// record or a page object's own state that cannot be read is left out and said in leftOut.
void restore(ZelvanObject& entry, ZelvanPage& page, QByteArray record, QByteArray state, DocumentHost& host,
             ZelvanObjects* documentObjects, QStringList& leftOut)
{
    // Steps run in this order, so Initialize sees the control already reparented, placed and bound
    // to its data source, and PostInitialize comes after the own state.
    QObject* object = entry.TheObject();
    tryCall(object, "SetTheForm", {objectValue(host.form())});
    tryCall(object, "PreInitialize", {objectValue(&page)});
    auto* control = qobject_cast<QWidget*>(entry.TheControl());
    const MemberCall::Result container = object ? MemberCall::get(object, QStringLiteral("Container")) : MemberCall::Result{};
    // The control moves into the widget the object answers as its Container only when both are
    // widgets; otherwise it stays where rebuildControls put it.
    if (container.ok())
        if (auto* widget = qobject_cast<QWidget*>(container.value.value<QObject*>()); widget && control)
            control->setParent(widget);
    if (control && !record.isEmpty()) {
        QBuffer buffer(&record);
        buffer.open(QIODevice::ReadOnly);
        try {
            // A record that fails to load is noted, and the rest of the restore still runs.
            ZelvanObjectSaver().Load(control, &buffer);
        } catch (const AutomationError& e) {
            leftOut << QStringLiteral("\"%1\" on page %2: %3").arg(entry.key()).arg(page.index()).arg(e.description());
        }
    }
    if (control) {
        control->setVisible(true);
        QuadrantRect at;
        controlGeometry(control, at);
        // Height and width keep the control's current size; top and left default to 100 unless the
        // object answers Top or Left with a number.
        at.top = at.left = 100;
        for (const char* member : {"Top", "Left"}) {
            const MemberCall::Result value = object ? MemberCall::get(object, QString::fromLatin1(member)) : MemberCall::Result{};
            bool ok = false;
            const double twips = value.ok() ? value.value.toDouble(&ok) : 0;
            if (ok)
                (member[0] == 'T' ? at.top : at.left) = float(twips);
        }
        setControlGeometry(control, at.top, at.left, at.height, at.width);
    }
    // A source is bound only when the key names an object the document's collection holds, and the
    // same source is handed to both the control and the object.
    if (!entry.dataSourceKey().isEmpty() && documentObjects && documentObjects->lookup(entry.dataSourceKey())) {
        if (QObject* source = documentObjects->ItemObject(entry.dataSourceKey())) {
            tryPut(control, "DataSource", objectValue(source));
            tryPut(object, "DataSource", objectValue(source));
        }
    }
    tryCall(object, "Initialize", {objectValue(control)});
    if (!state.isEmpty() && object) {
        QBuffer buffer(&state);
        buffer.open(QIODevice::ReadOnly);
        const MemberCall::Result read = MemberCall::call(object, QStringLiteral("ReadFromStream"), {objectValue(&buffer)});
        // Only a ReadFromStream call that fails is noted; a missing member leaves the state unread
        // without a note.
        if (read.status == MemberCall::Status::Failed)
            leftOut << QStringLiteral("\"%1\" on page %2: %3").arg(entry.key()).arg(page.index()).arg(read.error.description());
    }
    tryCall(object, "PostInitialize", {objectValue(control), true});
}

} // namespace

// Defined here, where the collection types are complete, because the header only forward-declares
// the types its unique_ptr members delete.
DocumentBody::Blocks::Blocks() = default;
DocumentBody::Blocks::~Blocks() = default;
DocumentBody::Blocks::Blocks(Blocks&&) noexcept = default;
DocumentBody::Blocks& DocumentBody::Blocks::operator=(Blocks&&) noexcept = default;

bool DocumentBody::write(ByteStream& stream, const Parts& parts, DocumentHost& host)
{
    // Every page object runs UpdateObjectList before any block is written.
    for (ZelvanPage* page : parts.pages->pages()) {
        page->SetOwner(&host);
        for (ZelvanObject* entry : page->Objects()->entries())
            tryCall(entry->TheObject(), "UpdateObjectList");
    }
    // Each write runs only while ok holds, so once one fails nothing more is written.
    bool ok = DocumentStream::writeText(stream, parts.scriptPath);
    ok = ok && DocumentStream::writeText(stream, parts.analysisTag);
    ok = ok && parts.objects->Write(stream);
    ok = ok && parts.pages->Write(stream);
    ok = ok && parts.files->Write(stream);
    for (ZelvanPage* page : parts.pages->pages()) {
        page->SetOwner(&host);
        const QList<ZelvanObject*>& entries = page->Objects()->entries();
        // A count per page, then that many object records; restorePageObjects reads the count
        // before the records.
        ok = ok && DocumentStream::writeCount(stream, int(entries.size()));
        for (ZelvanObject* entry : entries)
            ok = ok && writePlaced(stream, *entry, *page);
    }
    return ok;
}

DocumentBody::Blocks DocumentBody::readBlocks(ByteStream& stream, DocumentHost& host)
{
    Blocks blocks;
    blocks.scriptPath = DocumentStream::readText(stream);
    blocks.analysisTag = DocumentStream::readText(stream);
    // Each collection is bound to the host before it reads, in the order write put the blocks.
    blocks.objects = std::make_unique<ZelvanObjects>();
    blocks.objects->SetOwner(&host);
    blocks.objects->Read(stream);
    blocks.pages = std::make_unique<ZelvanPages>();
    blocks.pages->SetOwner(&host);
    blocks.pages->Read(stream);
    blocks.files = std::make_unique<ZelvanFiles>();
    blocks.files->SetOwner(&host);
    blocks.files->Read(stream);
    // Records the blocks left out are gathered with the document-level objects first, then each
    // page's objects with its page number.
    for (const ZelvanObjects::LeftOut& record : blocks.objects->leftOut())
        blocks.leftOut << QStringLiteral("\"%1\" among the document's objects: %2").arg(record.key, record.reason);
    for (ZelvanPage* page : blocks.pages->pages())
        for (const ZelvanObjects::LeftOut& record : page->Objects()->leftOut())
            blocks.leftOut << QStringLiteral("\"%1\" on page %2: %3").arg(record.key).arg(page->index()).arg(record.reason);
    return blocks;
}

void DocumentBody::rebuildControls(ZelvanPages& pages, DocumentHost& host)
{
    for (ZelvanPage* page : pages.pages()) {
        const int number = page->index();
        // Tabs are appended until the page's number exists. Page 3 with only tab 1 appends tabs 2
        // and 3, both with page 3's caption, and the next line sets tab 3's caption again.
        while (host.tabCount() < number)
            host.appendTab(page->Caption());
        host.selectTab(number);
        host.setTabCaption(number, page->Caption());
        for (ZelvanObject* entry : page->Objects()->entries()) {
            // An entry without an object type gets no control.
            if (entry->objectType().isEmpty())
                continue;
            try {
                // A control that cannot be made, a taken name included, leaves the entry's control
                // as it was.
                entry->setTheControl(host.addControl(entry->objectType(), entry->key(), host.tabPanel(number)));
            } catch (const AutomationError&) {
            }
        }
    }
}

QStringList DocumentBody::restorePageObjects(ByteStream& stream, const Parts& parts, DocumentHost& host,
                                             const std::function<void()>& afterPage)
{
    QStringList leftOut;
    for (ZelvanPage* page : parts.pages->pages()) {
        page->SetOwner(&host);
        host.selectTab(page->index());
        // A key met again, or one the page does not hold, is skipped only after its frames are
        // read, so the stream stays at the next record.
        QSet<ZelvanObject*> restored;
        // Declared outside the try so the catch can name the first unread record: a failure while
        // reading the third of five gives number 3.
        int i = 0;
        try {
            const int count = DocumentStream::readCount(stream);
            for (; i < count; ++i) {
                const QString key = DocumentStream::readText(stream);
                QByteArray record = DocumentStream::readFrame(stream);
                QByteArray state = DocumentStream::readFrame(stream);
                ZelvanObject* entry = page->Objects()->find(key);
                if (!entry || restored.contains(entry))
                    continue;
                restored.insert(entry);
                restore(*entry, *page, record, state, host, parts.objects, leftOut);
            }
        } catch (const AutomationError&) {
            // An early end stops all later pages as well, and afterPage does not run for this
            // page.
            leftOut << QStringLiteral("page %1: the states of its objects from number %2 on, and of every later page "
                                      "(the document ends early)")
                           .arg(page->index())
                           .arg(i + 1);
            return leftOut;
        }
        if (afterPage)
            afterPage();
    }
    return leftOut;
}
