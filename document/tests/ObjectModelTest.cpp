/*
 * Tests the object, page and file collections against FakeDocumentHost. The tests cover key lookup
 * and uniqueness, parsing on first use, placing page objects as controls on the host's surface,
 * tabs for pages, file keys and file dialogs. They also write the stored blocks through ByteStream
 * and read them back. Each test gets a fresh fixture whose three collections share one host, and
 * the host's counters and lists show what the collections asked of it.
 */
#include "ByteStream.h"
#include "ClassRegistry.h"
#include "CommonDialogService.h"
#include "FakeDocumentHost.h"
#include "MessageService.h"
#include "RecordedMessages.h"
#include "TestPageObjects.h"
#include "ZelvanFiles.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "ZelvanTable.h"

#include <QBuffer>
#include <deque>
#include <gtest/gtest.h>

// The function-local static registers TestControl only once per process, so every fixture may call
// this. It sits outside the anonymous namespace because the other test files declare and call it
// too.
void registerTestControl()
{
    static const ClassRegistration registration{
        {QStringLiteral("DocumentTests.TestControl.1"), QStringLiteral("DocumentTests.TestControl"),
         QUuid(QStringLiteral("{5c1e0a7e-1d2b-4c55-9a43-7e0f3b1d2a01}")), [] { return new TestControl; }}};
}

namespace {

// Collects the message boxes shown while it lives.
using Messages = RecordedMessages;

// An entry with a key only and no object attached, so any object it gets must come from a parse
// through the host.
ZelvanObject* indexed(const QString& key)
{
    auto* entry = new ZelvanObject;
    entry->setKey(key);
    return entry;
}

class ObjectModelTest : public testing::Test
{
protected:
    // firstFile is set so that a short key without a file part resolves against /data/a.dat.
    ObjectModelTest()
    {
        registerTestControl();
        objects.SetOwner(&host);
        pages.SetOwner(&host);
        files.SetOwner(&host);
        host.firstFile = QStringLiteral("/data/a.dat");
    }
    // Declared before the collections, so the host is destroyed after them.
    FakeDocumentHost host;
    ZelvanObjects objects;
    ZelvanPages pages;
    ZelvanFiles files;
};

TEST_F(ObjectModelTest, ShortAndLongKeysFindTheFirstFilesObject)
{
    objects.AddWrapper(indexed(QStringLiteral("/data/a.dat!VPOT")));
    objects.AddWrapper(indexed(QStringLiteral("/data/b.dat!VPOT")));
    objects.AddWrapper(indexed(QStringLiteral("/data/b.dat!OTHER")));
    // A short key is matched without case, and only among the first file's objects: 'vpot' finds
    // a.dat's entry although b.dat has one too, and 'OTHER' fails because only b.dat holds it.
    EXPECT_EQ(objects.lookup(QStringLiteral("vpot")), objects.entries()[0]);
    EXPECT_EQ(objects.lookup(QStringLiteral("/DATA/A.DAT!VPOT")), objects.entries()[0]);
    EXPECT_EQ(objects.lookup(QStringLiteral("/data/b.dat!VPOT")), objects.entries()[1]);
    EXPECT_EQ(objects.lookup(QStringLiteral("OTHER")), nullptr);
    // Numeric lookup is one-based: 1 is the first entry, and 4 lies past the three entries.
    EXPECT_EQ(objects.lookup(1), objects.entries()[0]);
    EXPECT_EQ(objects.lookup(4), nullptr);
    EXPECT_TRUE(objects.Exists(QStringLiteral("VPOT")));
    EXPECT_FALSE(objects.Exists(QStringLiteral("NONE")));
    // Finding entries by key or number never asks the host to parse.
    EXPECT_EQ(host.parses, 0);
}

TEST_F(ObjectModelTest, DuplicateKeysKeepTheFirstEntry)
{
    EXPECT_TRUE(objects.AddWrapper(indexed(QStringLiteral("/data/a.dat!T1"))));
    // Keys compare without case, so t1 clashes with T1 and AddWrapper refuses it.
    EXPECT_FALSE(objects.AddWrapper(indexed(QStringLiteral("/data/a.dat!t1"))));
    EXPECT_EQ(objects.Count(), 1);
}

TEST_F(ObjectModelTest, FirstUseParsesAndAFailedParseIsReported)
{
    objects.AddWrapper(indexed(QStringLiteral("/data/a.dat!P1")));
    Messages messages;
    host.parser = [](ZelvanObject&) { throw AutomationError(QStringLiteral("The data file has changed.")); };
    // Both lookups parse, hit the throw and return null; the two message boxes show the object's
    // name and then the error's text.
    EXPECT_EQ(objects.Item(QStringLiteral("P1")), nullptr);
    EXPECT_EQ(objects.ItemObject(QStringLiteral("P1")), nullptr);
    EXPECT_EQ(messages.texts, QStringList({QStringLiteral("Unable to access object 'P1'."),
                                           QStringLiteral("The data file has changed.")}));
    EXPECT_EQ(messages.titles[1], QStringLiteral("Unable to access object 'P1'..."));

    QObject made;
    host.parser = [&made](ZelvanObject& entry) {
        entry.setTheObject(&made);
        entry.setLoaded(true);
    };
    EXPECT_EQ(objects.ItemObject(QStringLiteral("P1")), &made);
    EXPECT_EQ(objects.ItemObject(QStringLiteral("P1")), &made);
    // Worked count: one parse for each failed lookup, one for the lookup that loads the object,
    // and none for the last lookup, which finds the entry loaded.
    EXPECT_EQ(host.parses, 3); // a parsed object stays parsed
}

TEST_F(ObjectModelTest, UnlistedTypeLeavesTheEntryUnparsedWithoutAMessage)
{
    objects.AddWrapper(indexed(QStringLiteral("/data/a.dat!X")));
    Messages messages;
    // The fixture's host has no parser here, so the parse attaches nothing and the entry stays
    // unloaded. Unlike a throw, this raises no message box.
    EXPECT_EQ(objects.ItemObject(QStringLiteral("X")), nullptr);
    ZelvanObject* entry = objects.Item(QStringLiteral("X"));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->loaded());
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(ObjectModelTest, AddKeysAnObjectByParentAndTagAndMakesAKeyInUseUnique)
{
    TestPageObject first, second, orphan;
    first.tag = second.tag = QStringLiteral("Grid");
    first.parentText = QStringLiteral("/data/a.dat");
    second.parentText = QStringLiteral("/data/a.dat");
    // Add builds the key as parentText!tag; a second object with that key gets 1 appended.
    ZelvanObject* a = objects.Add(&first);
    ZelvanObject* b = objects.Add(&second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->key(), QStringLiteral("/data/a.dat!Grid"));
    EXPECT_EQ(b->key(), QStringLiteral("/data/a.dat!Grid1"));
    EXPECT_EQ(objects.Count(), 2);
    EXPECT_EQ(objects.find(QStringLiteral("/data/a.dat!Grid1"))->TheObject(), &second);
    EXPECT_TRUE(host.dirty);

    // dirty is reset to show that even an Add that makes no key marks the document changed.
    host.dirty = false;
    EXPECT_EQ(objects.Add(&orphan), nullptr); // no tag, no data source: no key
    EXPECT_TRUE(host.dirty);
}

TEST_F(ObjectModelTest, RemoveAndClearTakeTheControlsAway)
{
    ZelvanPage* page = pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
    TestPageObject object;
    object.tag = QStringLiteral("G");
    // A QPointer turns null when its control is destroyed, which is how the test sees Remove
    // delete the control.
    QPointer<QObject> control = page->AddEx(&object, QUAD1);
    ASSERT_TRUE(control);
    page->Objects()->Remove(QStringLiteral("nothing")); // changes nothing
    EXPECT_EQ(page->Objects()->Count(), 1);
    // Removal by the short tag G finds the entry and destroys its control with it.
    page->Objects()->Remove(QStringLiteral("G"));
    EXPECT_FALSE(control);
    EXPECT_EQ(page->Objects()->Count(), 0);
}

TEST_F(ObjectModelTest, IdKeepsTheFirstValue)
{
    // An ID is taken only while none is set, so the second call is ignored.
    objects.setID(QStringLiteral("one"));
    objects.setID(QStringLiteral("two"));
    EXPECT_EQ(objects.ID(), QStringLiteral("one"));
}

TEST_F(ObjectModelTest, PlacementRunsThePageObjectCallsAndShowsTheControl)
{
    ZelvanPage* page = pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
    TestPageObject object, source;
    object.tag = QStringLiteral("G");
    object.dataSource = &source;
    auto* control = qobject_cast<TestControl*>(page->Add(&object));
    ASSERT_NE(control, nullptr);
    // Order of the page-object calls during placement: the form first, then Initialize with the
    // new control, then PostInitialize.
    EXPECT_EQ(object.calls, QStringList({"SetTheForm", "Initialize", "PostInitialize"}));
    EXPECT_EQ(object.initialized, control);
    EXPECT_EQ(control->dataSource, &source);
    EXPECT_TRUE(control->enabledValue);
    EXPECT_FALSE(control->isHidden());
    // The control goes on the surface panel numbered like the page, 1 for the first page.
    EXPECT_EQ(control->parentWidget(), host.surface.panel(1));
    // Defaults: 100, 100 and auto-scaling fill the page like the whole-page quadrant.
    EXPECT_FLOAT_EQ(object.height, 6120 - 796);
    // Worked numbers: 9000 - 480 = 8520 wide and 6120 - 796 = 5324 high. These are the same sizes
    // QUADALL gets in the quadrant tests.
    EXPECT_FLOAT_EQ(object.width, 9000 - 480);
    EXPECT_EQ(page->Objects()->entries()[0]->quadrant(), QUADALL);
}

TEST_F(ObjectModelTest, ControlNameClashesAppendOnesAndLongKeysAreCut)
{
    ZelvanPage* page = pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
    // Controls named G and G1 already exist, so the new name clashes twice: G becomes G1, which is
    // still taken, and then G11.
    host.surface.addControl(QStringLiteral("DocumentTests.TestControl"), QStringLiteral("G"), nullptr);
    host.surface.addControl(QStringLiteral("DocumentTests.TestControl"), QStringLiteral("G1"), nullptr);
    TestPageObject object, longOne;
    object.tag = QStringLiteral("G");
    // The last argument false leaves the new control hidden.
    QObject* control = page->AddEx(&object, QUAD2, false);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->objectName(), QStringLiteral("G11"));
    EXPECT_TRUE(qobject_cast<QWidget*>(control)->isHidden());
    EXPECT_TRUE(page->Objects()->Exists(QStringLiteral("G"))); // the collection key stays

    // A 128-character tag gives a control name cut to 100 characters.
    longOne.tag = QString(128, QLatin1Char('k'));
    QObject* cut = page->AddEx(&longOne, QUAD3);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->objectName().size(), 100);
}

TEST_F(ObjectModelTest, FailedPlacementIsRolledBack)
{
    ZelvanPage* page = pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
    TestPageObject object;
    object.tag = QStringLiteral("G");
    // An unregistered program id makes control creation fail. Both AddEx and Add then return null
    // and leave neither an entry nor a control behind.
    object.progId = QStringLiteral("Not.Registered");
    EXPECT_EQ(page->AddEx(&object, QUAD1), nullptr);
    EXPECT_EQ(page->Add(&object), nullptr);
    EXPECT_EQ(page->Objects()->Count(), 0);
    EXPECT_TRUE(host.surface.controls().isEmpty());
}

TEST_F(ObjectModelTest, PagesGetTabsAndARemovedPageRenumbersTheRest)
{
    ZelvanPage* one = pages.Add(QStringLiteral("One"), QStringLiteral("First"));
    ZelvanPage* two = pages.Add(QStringLiteral("Two"), QStringLiteral("Second"));
    ZelvanPage* three = pages.Add(QStringLiteral("Three"), QStringLiteral("Third"));
    // Page indexes start at 1, while tabText counts from 0, so tab 0 holds the first page's
    // caption.
    EXPECT_EQ(one->index(), 1);
    EXPECT_EQ(two->index(), 2);
    EXPECT_EQ(three->index(), 3);
    EXPECT_EQ(host.surface.tabCount(), 3);
    EXPECT_EQ(host.surface.tabText(0), QStringLiteral("First"));
    EXPECT_TRUE(host.dirty);

    // Page names compare without case. Adding a name in use returns the existing page and adds no
    // tab.
    EXPECT_EQ(pages.Add(QStringLiteral("two"), QStringLiteral("Again")), two); // a name in use
    EXPECT_EQ(pages.Count(), 3);
    EXPECT_EQ(host.surface.tabCount(), 3);

    TestPageObject object;
    object.tag = QStringLiteral("G");
    QPointer<QObject> control = two->AddEx(&object, QUAD1);
    // Removing page 2 destroys its controls, drops its tab and renumbers page three to 2.
    EXPECT_TRUE(pages.Remove(2));
    EXPECT_FALSE(control);
    EXPECT_EQ(pages.Count(), 2);
    EXPECT_EQ(three->index(), 2);
    EXPECT_EQ(host.surface.tabCount(), 2);
    EXPECT_EQ(host.surface.tabText(1), QStringLiteral("Third"));
    // Selecting surface tab 2 makes page three, now index 2, the active page.
    host.surface.selectTab(2);
    EXPECT_EQ(pages.ActivePage(), three);
    EXPECT_FALSE(pages.Remove(QStringLiteral("Absent")));
    EXPECT_EQ(pages.Item(5), nullptr);
    EXPECT_EQ(pages.Item(QStringLiteral("THREE")), three);

    pages.Clear();
    EXPECT_EQ(pages.Count(), 0);
}

TEST_F(ObjectModelTest, FilesGetKeysThatAreNeverReused)
{
    files.AddFile(new ZelvanFile(QStringLiteral("/data/a.dat")));
    // Keys are F plus a five-digit counter. Clear does not reset the counter, so the next file
    // gets F00002.
    EXPECT_EQ(files.Item(1)->key(), QStringLiteral("F00001"));
    files.Clear();
    files.AddFile(new ZelvanFile(QStringLiteral("/data/b.dat")));
    EXPECT_EQ(files.Item(QStringLiteral("F00002"))->path(), QStringLiteral("/data/b.dat"));

    host.addSucceeds = false;
    EXPECT_EQ(files.Add(QStringLiteral("/data/b.dat")), files.Item(1)); // already listed
    // Paths compare with case here, so /DATA/B.DAT counts as a new file; the host refuses it and
    // Add returns null.
    EXPECT_EQ(files.Add(QStringLiteral("/DATA/B.DAT")), nullptr);       // another file that did not add
    host.addSucceeds = true;
    ZelvanFile* added = files.Add(QStringLiteral("/data/c.dat"));
    ASSERT_NE(added, nullptr);
    // The refused add used up no number, so c.dat takes the next one, F00003.
    EXPECT_EQ(added->key(), QStringLiteral("F00003"));
    // A successful add leaves Ready as the last status text.
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Ready"));
    EXPECT_TRUE(host.dirty);
}

TEST_F(ObjectModelTest, FileDialogsStartInTheRawDataFolderAndACancelGivesEmptyText)
{
    std::vector<CommonDialogService::Request> requests;
    // Queued answers: two paths for the first dialog and an empty list for the second. The third
    // dialog finds the queue empty and gets a default Answer.
    std::deque<QStringList> answers{{QStringLiteral("/raw/a.dat"), QStringLiteral("/raw/b.dat")}, {}};
    CommonDialogService::setResponder([&](const CommonDialogService::Request& r) {
        requests.push_back(r);
        CommonDialogService::Answer a;
        if (!answers.empty()) {
            a.paths = answers.front();
            // An empty path list counts as a cancel.
            a.accepted = !a.paths.isEmpty();
            answers.pop_front();
        }
        return a;
    });
    EXPECT_EQ(files.BrowseMulti(QStringLiteral("Pick"), QStringLiteral("Data|*.dat"), QString()),
              QStringList({"/raw/a.dat", "/raw/b.dat"}));
    EXPECT_EQ(files.BrowseSave(QStringLiteral("Save"), QStringLiteral("Data|*.dat"), QStringLiteral("/x")), QString());
    // A cancelled BrowseMulti returns a list holding one empty string, not an empty list.
    EXPECT_EQ(files.BrowseMulti(QStringLiteral("Pick"), QString(), QString()), QStringList({QString()}));
    // Clears the responder, whose lambda refers to this test's locals, before they go out of
    // scope.
    CommonDialogService::setResponder({});
    ASSERT_EQ(requests.size(), 3u);
    // With no start folder given, the dialog starts in the host's raw data folder; a given folder
    // such as /x is used as it is.
    EXPECT_EQ(requests[0].startFolder, QStringLiteral("/raw"));
    EXPECT_EQ(requests[0].kind, CommonDialogService::Kind::OpenFiles);
    EXPECT_EQ(requests[1].startFolder, QStringLiteral("/x"));
    EXPECT_EQ(requests[1].kind, CommonDialogService::Kind::SaveFile);
}

TEST_F(ObjectModelTest, BlocksReadBackWhatWasWritten)
{
    host.version = 530;
    ZelvanPage* page = pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
    page->setQuadrantHorizontalPercentage(0.3);
    files.AddFile(new ZelvanFile(QStringLiteral("/data/a.dat")));
    files.AddFile(new ZelvanFile(QStringLiteral("/data/b.dat")));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ByteStream out(&buffer);
    // The three blocks share one stream in this order, and the reads below must take them in the
    // same order.
    ASSERT_TRUE(objects.Write(out));
    ASSERT_TRUE(pages.Write(out));
    ASSERT_TRUE(files.Write(out));
    buffer.seek(0);
    ByteStream in(&buffer);
    ZelvanObjects objects2;
    ZelvanPages pages2;
    ZelvanFiles files2;
    objects2.SetOwner(&host);
    pages2.SetOwner(&host);
    objects2.Read(in);
    pages2.Read(in);
    files2.Read(in);
    // No objects were added, so the objects block reads back empty, while the page keeps its
    // caption and split and the files keep their keys.
    EXPECT_EQ(objects2.Count(), 0);
    ASSERT_EQ(pages2.Count(), 1);
    EXPECT_EQ(pages2.Item(1)->Caption(), QStringLiteral("Page"));
    EXPECT_FLOAT_EQ(pages2.Item(1)->QuadrantHorizontalPercentage(), 0.3f);
    ASSERT_EQ(files2.Count(), 2);
    EXPECT_EQ(files2.Item(QStringLiteral("F00002"))->path(), QStringLiteral("/data/b.dat"));
}

TEST_F(ObjectModelTest, AnObjectThatCannotBeMadeIsLeftOutOfTheBlock)
{
    host.version = 530;
    auto* table = new ZelvanTable;
    table->Init(QStringLiteral("/data/a.dat!T1"), QStringLiteral("Table"), {"A"}, {"A"}, {"V"});
    table->AddRow(QVariantList{2.5});
    ZelvanObject* parsed = indexed(QStringLiteral("/data/a.dat!T1"));
    parsed->setObject(table, true);
    parsed->setObjectType(ZelvanTable::ProgId);
    parsed->setLoaded(true);
    parsed->setQuadrant(QUAD2);
    objects.AddWrapper(parsed);
    // This entry has a key but no listed type, so its parse makes no object and Write leaves its
    // record out; only T1 reads back.
    objects.AddWrapper(indexed(QStringLiteral("/data/a.dat!UNLISTED"))); // its parse makes nothing

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ByteStream out(&buffer);
    ASSERT_TRUE(objects.Write(out));
    buffer.seek(0);
    ByteStream in(&buffer);
    ZelvanObjects restored;
    restored.SetOwner(&host);
    restored.Read(in);
    ASSERT_EQ(restored.Count(), 1);
    ZelvanObject* entry = restored.find(QStringLiteral("/data/a.dat!T1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->quadrant(), QUAD2);
    auto* back = qobject_cast<ZelvanTable*>(entry->TheObject());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->cell(0, 0), 2.5f);
    // Reading ends exactly at the end of the block, so the left-out entry wrote no partial record.
    EXPECT_EQ(buffer.pos(), buffer.size());
}

TEST_F(ObjectModelTest, ABlockThatEndsEarlyIsRefused)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ByteStream out(&buffer);
    out.writeValueAs(3, 3); // three records announced, none follows
    buffer.seek(0);
    ByteStream in(&buffer);
    // Read throws rather than keep the entries it could not read, and the collection stays empty.
    EXPECT_THROW(objects.Read(in), AutomationError);
    EXPECT_EQ(objects.Count(), 0);
}

} // namespace
