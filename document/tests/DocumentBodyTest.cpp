/*
 * Tests the document body format and the atomic save. They cover writing tables and placed page
 * objects and reading back the blocks; rebuilding controls and restoring placed objects' states;
 * and damaged input: a state that cannot be written, a state that cannot be read, a cut body, an
 * unregistered class and an older version. TestDocument ties objects, pages and files to a
 * FakeDocumentHost. restoreBody replays the order an open uses: readBlocks, then rebuildControls,
 * then restorePageObjects. Separate processes check that a save killed midway leaves either the
 * old file or the complete new one.
 */
#include "AutomationError.h"
#include "ByteStream.h"
#include "ClassRegistry.h"
#include "CompoundFile.h"
#include "DocumentBody.h"
#include "DocumentInfo.h"
#include "DocumentStream.h"
#include "FakeDocumentHost.h"
#include "RecordedMessages.h"
#include "TestPageObjects.h"
#include "ZDataFile.h"
#include "ZelvanFiles.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "ZelvanTable.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

const QString StatePageObject::ProgId = QStringLiteral("DocumentTests.StatePageObject");

void registerTestControl();

namespace {

// The static local registers the class once per process, although every fixture construction calls
// this function.
void registerStatePageObject()
{
    static const ClassRegistration registration{
        {StatePageObject::ProgId + QStringLiteral(".1"), StatePageObject::ProgId,
         QUuid(QStringLiteral("{5c1e0a7e-1d2b-4c55-9a43-7e0f3b1d2a02}")), [] { return new StatePageObject; }}};
}

// Builds a table with columns named C0, C1, ..., where each cell holds r + c/16. For example, row
// 2, column 4 holds 2.25. Such values are exact in a float, so they compare equal after a round
// trip.
ZelvanTable* table(const QString& tag, int rows, int columns = 9)
{
    auto* t = new ZelvanTable;
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QStringLiteral("C%1").arg(c);
    t->Init(tag, QStringLiteral("Table"), names, names, names);
    FloatArray2D data(columns, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            data.at(c, r) = float(r) + float(c) / 16;
    t->AddArray(data);
    return t;
}

// A document of the fake window: tables in its objects and one page with the given page objects.
struct TestDocument
{
    explicit TestDocument(FakeDocumentHost& h) : host(h)
    {
        // Each collection is owned by the host before anything is added or written.
        objects.SetOwner(&host);
        pages.SetOwner(&host);
        files.SetOwner(&host);
    }
    void addTable(const QString& key, int rows)
    {
        auto* entry = new ZelvanObject;
        entry->setKey(key);
        entry->setObjectType(ZelvanTable::ProgId);
        // The wrapper holds the new table and is marked loaded, so it is written with its object.
        entry->setObject(table(key, rows), true);
        entry->setLoaded(true);
        objects.AddWrapper(entry);
    }
    // The order of Parts is: script path, analysis tag, objects, pages, files. The readers below
    // build Parts in the same order.
    DocumentBody::Parts parts() { return {QStringLiteral("/scripts/A.ZScript"), QStringLiteral("TAG"), &objects, &pages, &files}; }
    FakeDocumentHost& host;
    ZelvanObjects objects;
    ZelvanPages pages;
    ZelvanFiles files;
};

QByteArray bodyBytes(TestDocument& doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(DocumentBody::write(out, doc.parts(), doc.host));
    return bytes;
}

class DocumentBodyTest : public testing::Test
{
protected:
    DocumentBodyTest()
    {
        registerTestControl();
        registerStatePageObject();
        // The current version, so the test writes use the current format.
        host.version = DocumentInfo::CurrentVersion;
    }
    FakeDocumentHost host;
    RecordedMessages messages;
};

// A page object whose own state cannot be written fails the body, named with its page and its own reason, so that
// no save goes on without it; the same object written whole reads back between the others.
TEST_F(DocumentBodyTest, APageObjectWhoseStateCannotBeWrittenFailsTheBody)
{
    TestDocument doc(host);
    doc.addTable(QStringLiteral("T1"), 3);
    ZelvanPage* page = doc.pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
    StatePageObject a, broken, b;
    a.tag = QStringLiteral("A");
    a.dataSource = doc.objects.ItemObject(QStringLiteral("T1"));
    broken.tag = QStringLiteral("Broken");
    // failWrite makes this object's own write fail; its text is set so that the later, whole write
    // can be checked.
    broken.failWrite = true;
    broken.text = QStringLiteral("half of it");
    b.tag = QStringLiteral("B");
    a.text = QStringLiteral("alpha");
    b.text = QStringLiteral("beta");
    ASSERT_NE(page->AddEx(&a, QUAD1), nullptr);
    ASSERT_NE(page->AddEx(&broken, QUAD2), nullptr);
    ASSERT_NE(page->AddEx(&b, QUAD3), nullptr);
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ByteStream out(&buffer);
        EXPECT_FALSE(DocumentBody::write(out, doc.parts(), doc.host));
        // The failure names the second entry, broken, on page 1, and ends with the object's own
        // reason.
        EXPECT_EQ(out.writeFailure(), QStringLiteral("the object \"%1\" on page 1 could not be written: cannot write")
                                          .arg(page->Objects()->entries().at(1)->key()));
    }
    broken.failWrite = false;
    // The same objects, now all writable, are written again for the read-back half.
    QByteArray bytes = bodyBytes(doc);

    FakeDocumentHost other;
    other.version = DocumentInfo::CurrentVersion;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ByteStream in(&buffer);
    // The read uses a second host, so nothing from the writing host is shared.
    DocumentBody::Blocks blocks = DocumentBody::readBlocks(in, other);
    EXPECT_EQ(blocks.scriptPath, QStringLiteral("/scripts/A.ZScript"));
    EXPECT_EQ(blocks.analysisTag, QStringLiteral("TAG"));
    ASSERT_EQ(blocks.pages->Count(), 1);
    // Controls are rebuilt before the states are restored, the same order restoreBody uses.
    DocumentBody::rebuildControls(*blocks.pages, other);
    const DocumentBody::Parts parts{blocks.scriptPath, blocks.analysisTag, blocks.objects.get(), blocks.pages.get(),
                                    blocks.files.get()};
    EXPECT_EQ(DocumentBody::restorePageObjects(in, parts, other), QStringList());
    // The read ends exactly at the end of the bytes written, so no state was under-read or
    // over-read.
    EXPECT_TRUE(buffer.atEnd());
    const QList<ZelvanObject*>& entries = blocks.pages->Item(1)->Objects()->entries();
    ASSERT_EQ(entries.size(), 3);
    QList<StatePageObject*> restored;
    for (ZelvanObject* entry : entries)
        restored << qobject_cast<StatePageObject*>(entry->TheObject());
    ASSERT_TRUE(restored[0] && restored[1] && restored[2]);
    EXPECT_EQ(restored[0]->text, QStringLiteral("alpha"));
    // The data source link is restored to the table in the read-back objects, not the original
    // one.
    EXPECT_EQ(restored[0]->dataSource, blocks.objects->ItemObject(QStringLiteral("T1")));
    EXPECT_EQ(restored[1]->text, QStringLiteral("half of it"));
    EXPECT_EQ(restored[2]->text, QStringLiteral("beta"));
    EXPECT_EQ(entries[2]->quadrant(), QUAD3);
    // The last object records a PostInitialize call marked reloaded and gets a control.
    EXPECT_TRUE(restored[2]->calls.contains(QStringLiteral("PostInitialize reloaded")));
    EXPECT_NE(entries[2]->TheControl(), nullptr);
}

// Places two objects that keep a state on a new page "P": a ("alpha") in the first quadrant, b ("beta") in the second.
ZelvanPage* placeAlphaAndBeta(TestDocument& doc, StatePageObject& a, StatePageObject& b)
{
    ZelvanPage* page = doc.pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
    a.tag = QStringLiteral("A");
    a.text = QStringLiteral("alpha");
    b.tag = QStringLiteral("B");
    b.text = QStringLiteral("beta");
    if (!page->AddEx(&a, QUAD1) || !page->AddEx(&b, QUAD2))
        return nullptr;
    return page;
}

// A document body read back as an open reads it: its blocks, then the placed objects' states.
struct RestoredBody
{
    DocumentBody::Blocks blocks;
    // The messages restorePageObjects gives for placed objects whose states were left out; empty
    // when every state was read.
    QStringList pageObjectsLeftOut;
    bool readToTheEnd = false;
};

RestoredBody restoreBody(QByteArray bytes, FakeDocumentHost& host)
{
    host.version = DocumentInfo::CurrentVersion;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ByteStream in(&buffer);
    RestoredBody body;
    body.blocks = DocumentBody::readBlocks(in, host);
    DocumentBody::rebuildControls(*body.blocks.pages, host);
    const DocumentBody::Parts parts{body.blocks.scriptPath, body.blocks.analysisTag, body.blocks.objects.get(),
                                    body.blocks.pages.get(), body.blocks.files.get()};
    body.pageObjectsLeftOut = DocumentBody::restorePageObjects(in, parts, host);
    // True when the read consumed every byte of the body.
    body.readToTheEnd = buffer.atEnd();
    return body;
}

// A page object whose stored state it cannot read is named with its page and its own reason; the others are read.
TEST_F(DocumentBodyTest, APageObjectWhoseStoredStateCannotBeReadIsSaidLeftOut)
{
    TestDocument doc(host);
    StatePageObject a, b;
    ZelvanPage* page = placeAlphaAndBeta(doc, a, b);
    ASSERT_NE(page, nullptr);
    const QString key = page->Objects()->entries().at(1)->key();
    QByteArray bytes = bodyBytes(doc);
    // b's stored text: a 32-bit count of 10, then "beta" as UTF-16 (8 bytes), then two zero bytes.
    const QByteArray beta = QByteArray("\x0a\0\0\0b\0e\0t\0a\0\0\0", 14);
    const qsizetype at = bytes.indexOf(beta);
    ASSERT_GE(at, 0);
    // A count of 9 cannot hold whole two-byte characters, so b's state fails its own read.
    bytes[at] = 9; // an odd count

    FakeDocumentHost other;
    const RestoredBody body = restoreBody(bytes, other);
    // The blocks read cleanly; only the placed state fails, and reading still reaches the end.
    EXPECT_TRUE(body.blocks.leftOut.isEmpty());
    EXPECT_EQ(body.pageObjectsLeftOut, QStringList{QStringLiteral("\"%1\" on page 1: cannot read").arg(key)});
    EXPECT_TRUE(body.readToTheEnd);
    auto* first = qobject_cast<StatePageObject*>(body.blocks.pages->Item(1)->Objects()->entries().at(0)->TheObject());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, QStringLiteral("alpha"));
}

// A body cut inside the placed objects' states: what was restored stays, and what was left out is said, so that
// the document can tell the user and keep its file from being saved over.
TEST_F(DocumentBodyTest, ABodyCutInThePlacedObjectsSaysWhichStatesWereLeftOut)
{
    TestDocument doc(host);
    StatePageObject a, b;
    ZelvanPage* page = placeAlphaAndBeta(doc, a, b);
    ASSERT_NE(page, nullptr);
    // Dropping the last byte cuts the final state, b's, so only a's state can be restored.
    QByteArray bytes = bodyBytes(doc).chopped(1);

    FakeDocumentHost other;
    const RestoredBody body = restoreBody(bytes, other);
    EXPECT_EQ(body.pageObjectsLeftOut,
              QStringList{QStringLiteral("page 1: the states of its objects from number 2 on, and of every later page "
                                         "(the document ends early)")});
    auto* first = qobject_cast<StatePageObject*>(body.blocks.pages->Item(1)->Objects()->entries().at(0)->TheObject());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, QStringLiteral("alpha"));
}

TEST_F(DocumentBodyTest, ARecordThatCannotBeMadeIsSkippedAndTheNextOneRead)
{
    TestDocument doc(host);
    doc.addTable(QStringLiteral("T1"), 2);
    doc.addTable(QStringLiteral("T2"), 5);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ByteStream out(&buffer);
    // Only the objects collection is written, so its records start the stream.
    ASSERT_TRUE(doc.objects.Write(out));
    // The first record's class becomes one nobody registered.
    QByteArray bytes = buffer.data();
    QBuffer idBuffer;
    idBuffer.open(QIODevice::WriteOnly);
    // The class id is written alone, so its exact bytes can be searched for in the stream.
    ByteStream(&idBuffer).writeClassId(ZelvanTable::ClassId);
    // indexOf finds the first match, which is T1's record because T1 was added first.
    const qsizetype at = bytes.indexOf(idBuffer.data());
    ASSERT_GE(at, 0);
    // Only one byte changes, so the record keeps its length and the reader can pass over it to T2.
    bytes[at] = char(bytes[at] ^ 0x5A);
    QBuffer damaged(&bytes);
    damaged.open(QIODevice::ReadOnly);
    ByteStream in(&damaged);
    ZelvanObjects restored;
    restored.SetOwner(&host);
    restored.Read(in);
    ASSERT_EQ(restored.skippedRecords(), 1);
    EXPECT_EQ(restored.leftOut().at(0).key, QStringLiteral("T1"));
    EXPECT_TRUE(restored.leftOut().at(0).reason.startsWith(QStringLiteral("its object could not be read (The object's class {")))
        << restored.leftOut().at(0).reason.toStdString();
    ASSERT_EQ(restored.Count(), 1);
    auto* t2 = qobject_cast<ZelvanTable*>(restored.ItemObject(QStringLiteral("T2")));
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->Rows(), 5);
    // The skipped record was passed over to its end, and T2 was read whole up to the last byte.
    EXPECT_TRUE(damaged.atEnd());
}

TEST_F(DocumentBodyTest, OlderVersionsReadWithoutTheQuadrantFields)
{
    // Version 529: no quadrant in the records, no percentages in the pages.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    // One page written by hand in the old layout: a count, two texts, a 16-bit value and an empty
    // count, with no quadrant or percentage fields.
    DocumentStream::writeCount(out, 1);
    DocumentStream::writeText(out, QStringLiteral("P"));
    DocumentStream::writeText(out, QStringLiteral("Page"));
    DocumentStream::writeInt16(out, 7);
    DocumentStream::writeCount(out, 0);
    // The version is set before the read because the reader consults host.version, not the bytes,
    // to choose the layout.
    host.version = 529;
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    ByteStream in(&buffer);
    ZelvanPages pages;
    pages.SetOwner(&host);
    pages.Read(in);
    ASSERT_EQ(pages.Count(), 1);
    EXPECT_EQ(pages.Item(1)->index(), 1); // a page's number is its position
    // With no percentage stored, the page gets a horizontal split of 0.5.
    EXPECT_FLOAT_EQ(pages.Item(1)->QuadrantHorizontalPercentage(), 0.5f);
    EXPECT_TRUE(buffer.atEnd());
}

// What the save child writes: the document body of a large table, or of a small one.
void saveDocument(const QString& path, int rows)
{
    FakeDocumentHost host;
    TestDocument doc(host);
    doc.addTable(QStringLiteral("Big"), rows);
    ZDataFile::writeAtomically(path, [&](const std::shared_ptr<CompoundFile>& container) {
        auto body = container->root().createStream(QStringLiteral("ThisDocument"));
        auto info = container->root().createStream(QStringLiteral("DocumentInfo"));
        // The body stream starts with a text and a bool before the body itself; readDocumentRows
        // skips the same two values.
        DocumentStream::writeText(body->values(), QStringLiteral("ThisDocument"));
        DocumentStream::writeBool(body->values(), true);
        // A failed write throws, so the save is abandoned. In the child process, gtest reports the
        // exception as a failed test.
        if (!DocumentBody::write(body->values(), doc.parts(), host) ||
            !DocumentInfo{DocumentInfo::CurrentVersion, 1}.write(info->values()))
            throw AutomationError(QStringLiteral("not written"), QStringLiteral("test"));
    });
}

// The rows of the table a saved document holds; throws when the document cannot be read.
int readDocumentRows(const QString& path)
{
    auto file = CompoundFile::open(path, CompoundFile::Access::ReadOnly);
    auto info = file->root().openStream(QStringLiteral("DocumentInfo"));
    auto body = file->root().openStream(QStringLiteral("ThisDocument"));
    FakeDocumentHost host;
    // The version stored in DocumentInfo tells readBlocks which format the body was written in.
    host.version = DocumentInfo::read(info->values()).version;
    DocumentStream::readText(body->values());
    DocumentStream::readBool(body->values());
    DocumentBody::Blocks blocks = DocumentBody::readBlocks(body->values(), host);
    auto* t = qobject_cast<ZelvanTable*>(blocks.objects->ItemObject(QStringLiteral("Big")));
    if (!t)
        throw AutomationError(QStringLiteral("no table"), QStringLiteral("test"));
    return t->Rows();
}

QByteArray hashOf(const QString& path)
{
    QFile file(path);
    // If the file cannot be opened, readAll returns empty data, and the hash is that of no bytes.
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Run by the test below in a process of its own, which is killed while it saves.
TEST(ZDataSaveChild, SavesALargeDocument)
{
    const QString path = qEnvironmentVariable("ORVALIS_ZDATA_SAVE_CHILD");
    // Without the variable the test skips, so an ordinary run of the whole suite does nothing
    // here.
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of SaveKilledMidwayKeepsThePreviousDocument";
    // 262144 rows make the save long enough for a kill to land during it.
    saveDocument(path, 262144);
}

TEST(ZDataSave, SaveKilledMidwayKeepsThePreviousDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kept.ZData"));
    saveDocument(path, 10);
    QByteArray previous = hashOf(path);
    ASSERT_EQ(readDocumentRows(path), 10);

    const auto startChild = [&](QProcess& child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVALIS_ZDATA_SAVE_CHILD"), path);
        child.setProcessEnvironment(env);
        // The child runs this same test binary, filtered to the child test alone.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ZDataSaveChild.SavesALargeDocument")});
        return child.waitForStarted();
    };
    // How long a whole save takes here, start-up included.
    QElapsedTimer timer;
    {
        QProcess child;
        timer.start();
        ASSERT_TRUE(startChild(child));
        // A full save gets up to 180 seconds.
        ASSERT_TRUE(child.waitForFinished(180000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
    // The time of one whole save, start-up included, bounds the random kill delay below.
    const int whole = int(timer.elapsed());
    ASSERT_EQ(readDocumentRows(path), 262144);
    // The file is put back to the 10-row document, and its hash is what each trial compares
    // against.
    saveDocument(path, 10);
    previous = hashOf(path);

    int completed = 0;
    for (int trial = 0; trial < 50; ++trial) {
        QProcess child;
        ASSERT_TRUE(startChild(child));
        // The delay is anywhere from 0 to whole milliseconds, so kills land during start-up,
        // mid-save, or after a finished save.
        QThread::msleep(QRandomGenerator::global()->bounded(whole + 1));
        child.kill();
        // The test waits up to 10 seconds for the killed child to end before looking at the file.
        child.waitForFinished(10000);
        // The file reads: either what it held before, unchanged, or the complete new document.
        if (hashOf(path) == previous) {
            EXPECT_EQ(readDocumentRows(path), 10) << "trial " << trial;
            continue;
        }
        EXPECT_EQ(readDocumentRows(path), 262144) << "trial " << trial;
        ++completed;
        // After a completed save, the 10-row file is restored, so the next trial again has a
        // previous document to keep.
        saveDocument(path, 10);
        previous = hashOf(path);
    }
    // At least one of the 50 kills must land before the save finished; otherwise no interruption
    // was tested.
    EXPECT_LT(completed, 50) << "no save was interrupted";
}

} // namespace

