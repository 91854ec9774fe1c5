#include "QuarroDocFixture.h"

#include "Application.h"
#include "AutomationError.h"
#include "BandHost.h"
#include "BandTool.h"
#include "ByteStream.h"
#include "CompoundFile.h"
#include "CompoundStorage.h"
#include "CompoundStream.h"
#include "Document.h"
#include "Documents.h"
#include "OptionsGeneral.h"
#include "PageSurface.h"
#include "ScriptHost.h"
#include "Script.h"
#include "Scripts.h"
#include "ScriptProject.h"
#include "ZelvanGrid.h"
#include "ZelvanObject.h"
#include "ZelvanOptions.h"
#include "ZelvanPage.h"

#include <QBuffer>
#include <QDir>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stored form of an object (class and state), to compare objects before and after a round trip.
QByteArray storedForm(QObject* object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ByteStream(&buffer).writeObject(object);
    return bytes;
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The bytes of the script project a document's container holds.
QByteArray projectBytes(const QString& path)
{
    try {
        const std::unique_ptr<CompoundFile> file = CompoundFile::open(path, CompoundFile::Access::ReadOnly);
        return file->root().openStorage(QStringLiteral("ScriptProject")).openStream(QStringLiteral("Project"))->readAll();
    } catch (const AutomationError&) {
        return {};
    }
}

class CompoundDocumentTest : public QuarroDocTest
{
protected:
    void SetUp() override
    {
        QuarroDocTest::SetUp();
        onCreate = [this](QuarroDoc* doc) {
            QObject::connect(static_cast<DocumentWindow*>(doc)->QuarroDoc(), &Document::Load, [this] { ++loads; });
        };
    }

    // The saved-documents folder of the options: documents there run their own scripts without a question.
    QString dataFolder()
    {
        const QString folder = frame().m_InitQuarroDir;
        QDir().mkpath(folder);
        return folder;
    }

    struct Snapshot
    {
        QStringList keys;
        QList<QByteArray> forms;
        QStringList pages;
        QList<int> quadrants;
        int selectedTab = 0;
    };

    Snapshot snapshot(QuarroDoc* doc)
    {
        Snapshot s;
        for (ZelvanObject* entry : objects(doc).entries()) {
            if (!entry->TheObject())
                continue; // a line of a type the object database does not list makes no object
            s.keys << entry->key();
            s.forms << storedForm(entry->TheObject());
        }
        for (ZelvanPage* page : pages(doc).pages()) {
            s.pages << QStringLiteral("%1|%2|%3|%4|%5")
                           .arg(page->Name(), page->Caption())
                           .arg(page->index())
                           .arg(page->QuadrantHorizontalPercentage())
                           .arg(page->QuadrantVerticalPercentage());
            for (ZelvanObject* entry : page->Objects()->entries()) {
                s.keys << entry->key() + QStringLiteral(" on ") + page->Name();
                s.quadrants << entry->quadrant();
            }
        }
        s.selectedTab = doc->selectedTab();
        return s;
    }

    int loads = 0;
};

TEST_F(CompoundDocumentTest, ASavedDocumentReopensAsItWasAndItsScriptRunsAgain)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    // A parameter and the page layout change, and the second tab is selected.
    QObject* vinit = objects(doc).ItemObject(QStringLiteral("VINIT"));
    ASSERT_NE(vinit, nullptr);
    ASSERT_TRUE(vinit->setProperty("Value", 0.125));
    pages(doc).Item(1)->setQuadrantHorizontalPercentage(0.3);
    pages(doc).Item(1)->setQuadrantVerticalPercentage(0.65);
    doc->selectTab(2);
    doc->setDirty(true);

    const QString saved = dataFolder() + QStringLiteral("/Polarization.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(saved)) << (messages.empty() ? "" : messages.back().text.toStdString());
    const Snapshot before = snapshot(doc); // the save has parsed every object of the data file
    ASSERT_GT(before.forms.size(), 10);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(doc->TheFileName(), saved);
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("Polarization.ZData"));
    EXPECT_TRUE(doc->projectStored());
    ASSERT_TRUE(frame().closeDocumentWindow(doc)); // saved: no question
    EXPECT_TRUE(questions.isEmpty());

    QSignalSpy runs(&shell->host(), &ScriptHost::afterRun);
    messages.clear();
    QuarroDoc* back = open(saved);
    ASSERT_NE(back, nullptr) << (messages.empty() ? "" : messages.back().text.toStdString());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(back->isDirty());
    EXPECT_TRUE(back->Initialized());
    EXPECT_EQ(back->zDataVersion(), 600);
    EXPECT_GE(runs.count(), 1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(back->AnalysisTag(), QStringLiteral("POTENTIODYNAMIC"));
    EXPECT_TRUE(back->TheScript() && back->TheScript()->TheFileName().startsWith(appData));
    const Snapshot after = snapshot(back);
    EXPECT_EQ(after.keys, before.keys);
    EXPECT_EQ(after.forms, before.forms);
    EXPECT_EQ(after.pages, before.pages);
    EXPECT_EQ(after.quadrants, before.quadrants);
    EXPECT_EQ(after.selectedTab, 2);
    EXPECT_DOUBLE_EQ(objects(back).ItemObject(QStringLiteral("VINIT"))->property("Value").toDouble(), 0.125);
    // The grid shows its table and its column headers again.
    auto* grid = qobject_cast<GridControl*>(pages(back).Item(1)->Objects()->entries()[0]->TheControl());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 252);
    EXPECT_EQ(grid->text(0, 3), QStringLiteral("Vf"));
    // A save of the reopened document writes it in place and it reads back the same.
    back->setDirty(true);
    ASSERT_TRUE(back->FileSave());
    EXPECT_FALSE(back->isDirty());
    EXPECT_TRUE(requests.empty()); // no name was asked for
}

TEST_F(CompoundDocumentTest, SaveOfADataFileDocumentAsksForANameInTheDocumentsFolder)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->FileSave()); // the dialog is cancelled
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Save As"));
    EXPECT_EQ(requests[0].filter, QStringLiteral("Zelvan Data Files (*.ZData)|*.ZData"));
    EXPECT_EQ(requests[0].startFolder, QDir(frame().m_InitQuarroDir).filePath(QStringLiteral("Polarization")));
    EXPECT_EQ(doc->TheFileName(), example);
}

TEST_F(CompoundDocumentTest, AFailedSaveAsKeepsTheOldFileAndName)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const QString first = dataFolder() + QStringLiteral("/First.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(first));
    const QByteArray hash = fileHash(first);
    doc->setDirty(true);
    messages.clear();
    EXPECT_FALSE(doc->InternalSaveAs(dir.filePath(QStringLiteral("missing/Second.ZData"))));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, QStringLiteral("Error creating storage file, please check name."));
    EXPECT_EQ(messages.back().title, QStringLiteral("Unable to save..."));
    EXPECT_EQ(doc->TheFileName(), first);
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("First.ZData"));
    EXPECT_TRUE(doc->isDirty());
    EXPECT_EQ(fileHash(first), hash);
    // The old file is still the document's: a save goes there without a question.
    EXPECT_TRUE(doc->FileSave());
    EXPECT_TRUE(requests.empty());

    // A file held by another window is refused.
    const QString held = dataFolder() + QStringLiteral("/Held.ZData");
    ASSERT_TRUE(QFile::copy(first, held));
    auto other = CompoundFile::open(held, CompoundFile::Access::Exclusive);
    const QByteArray heldHash = fileHash(held);
    messages.clear();
    EXPECT_FALSE(doc->InternalSaveAs(held));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, QStringLiteral("File already in use."));
    EXPECT_EQ(fileHash(held), heldHash);
    EXPECT_EQ(doc->TheFileName(), first);
}

// Whatever lies beside the document under hidden names (a named pipe, a link to another file, another name of
// some other file, under the names saves used before or one like the save's working folder's) stands in no save's
// way and is left alone; the file it points to keeps what it held, and no working folder is left.
TEST_F(CompoundDocumentTest, WhatLiesBesideTheDocumentStandsInNoSavesWay)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const QString saved = dataFolder() + QStringLiteral("/Kept.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(saved));
    const QString other = dataFolder() + QStringLiteral("/Other.txt");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own text");
    }
    const QByteArray otherHash = fileHash(other);
    const auto hiddenNames = [&] {
        return QDir(dataFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .filter(QStringLiteral(".Kept.ZData."));
    };
    for (const char* hidden : {".Kept.ZData.~saving", ".Kept.ZData.~saving.~new", ".Kept.ZData.~Pla7ed"}) {
        for (const std::string kind : {"pipe", "symlink", "hardlink"}) {
            const QString path = dataFolder() + QLatin1Char('/') + QLatin1String(hidden);
            const QByteArray name = QFile::encodeName(path), target = QFile::encodeName(other);
            ASSERT_EQ(kind == "pipe"      ? ::mkfifo(name.constData(), 0600)
                      : kind == "symlink" ? ::symlink(target.constData(), name.constData())
                                          : ::link(target.constData(), name.constData()),
                      0)
                << hidden << " " << kind;
            messages.clear();
            pages(doc).Item(1)->setQuadrantHorizontalPercentage(kind == "pipe" ? 0.3 : 0.4);
            EXPECT_TRUE(doc->FileSave()) << hidden << " " << kind;
            EXPECT_TRUE(messages.empty()) << hidden << " " << kind << ": " << messages.back().text.toStdString();
            struct stat st = {};
            EXPECT_EQ(::lstat(name.constData(), &st), 0) << hidden << " " << kind << ": left alone";
            EXPECT_EQ(hiddenNames(), QStringList{QLatin1String(hidden)}) << hidden << " " << kind;
            EXPECT_EQ(fileHash(other), otherHash) << hidden << " " << kind;
            ASSERT_EQ(::unlink(name.constData()), 0);
        }
    }
}

TEST_F(CompoundDocumentTest, FiveSnapshotsAndFiveUndosRestoreTheNewestFourInTurn)
{
    ASSERT_TRUE(startWithDocuments());
    shell->application()->options().General()->setAllowUndo(true);
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    BandTool* undoTool = frame().bands()->tool(QStringLiteral("miFileUndo"));
    ASSERT_NE(undoTool, nullptr);
    undoTool->setEnabled(false);
    const auto fraction = [&] { return pages(doc).Item(1)->QuadrantHorizontalPercentage(); };
    for (int k = 1; k <= 5; ++k) {
        pages(doc).Item(1)->setQuadrantHorizontalPercentage(k / 10.0);
        doc->FileSaveUndo();
        EXPECT_TRUE(undoTool->isEnabled());
    }
    pages(doc).Item(1)->setQuadrantHorizontalPercentage(0.9);
    for (int k = 5; k >= 2; --k) {
        ASSERT_TRUE(doc->FileUndo()) << k;
        EXPECT_FLOAT_EQ(fraction(), k / 10.0f);
        EXPECT_EQ(undoTool->isEnabled(), k > 2);
    }
    EXPECT_FALSE(doc->FileUndo());
    EXPECT_FLOAT_EQ(fraction(), 0.2f);
    EXPECT_FALSE(undoTool->isEnabled());
    // The restored document still shows its grid.
    EXPECT_NE(qobject_cast<GridControl*>(pages(doc).Item(1)->Objects()->entries()[0]->TheControl()), nullptr);
    EXPECT_EQ(pages(doc).Count(), 2);

    // A snapshot after an undo takes the slot just read; the next undo restores it.
    pages(doc).Item(1)->setQuadrantHorizontalPercentage(0.7);
    doc->FileSaveUndo();
    ASSERT_TRUE(doc->FileUndo());
    EXPECT_FLOAT_EQ(fraction(), 0.7f);
}

TEST_F(CompoundDocumentTest, WithoutUndoAllowedNothingIsKept)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    doc->FileSaveUndo();
    EXPECT_EQ(doc->undoCount(), 0);
    EXPECT_FALSE(doc->FileUndo());
}

TEST_F(CompoundDocumentTest, TheCloseQuestionSavesOrKeepsTheWindowOpen)
{
    ASSERT_TRUE(startWithDocuments());
    auto* doc = qobject_cast<QuarroDoc*>(frame().InternalNew());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("Untitled1"));
    ASSERT_NE(doc->GetTheProject(), nullptr);
    doc->setDirty(true);
    // Yes, then the name dialog is cancelled: the save fails and the window stays open.
    answers = {MessageService::Yes};
    EXPECT_FALSE(frame().closeDocumentWindow(doc));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, QStringLiteral("Save changes to untitled document?"));
    EXPECT_EQ(frame().documentWindows().size(), 1);
    // Cancel keeps it open; Yes with a name saves and closes.
    answers = {MessageService::Cancel};
    EXPECT_FALSE(frame().closeDocumentWindow(doc));
    const QString target = dataFolder() + QStringLiteral("/New.ZData");
    answers = {MessageService::Yes};
    chosenFiles = {QStringList{target}};
    EXPECT_TRUE(frame().closeDocumentWindow(doc));
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_TRUE(frame().documentWindows().isEmpty());
}

TEST_F(CompoundDocumentTest, NewDocumentsAreNumberedAfterTheLargestUntitledNumber)
{
    ASSERT_TRUE(startWithDocuments());
    DocumentWindow* first = frame().InternalNew();
    DocumentWindow* second = frame().InternalNew();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Untitled2"));
    second->setWindowTitle(QStringLiteral("untitled3"));
    first->setWindowTitle(QStringLiteral("Untitledx"));
    EXPECT_EQ(frame().InternalNew()->windowTitle(), QStringLiteral("Untitled4"));
}

TEST_F(CompoundDocumentTest, ADocumentOutsideTheDataFoldersAsksBeforeItsOwnScriptsRun)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    const QString saved = elsewhere + QStringLiteral("/Copy.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(saved));
    ASSERT_TRUE(frame().closeDocumentWindow(doc));

    // No: the pages and data open, the document's own project does not; a save asks for a new name.
    messages.clear();
    answers = {MessageService::No};
    QuarroDoc* back = open(saved);
    ASSERT_NE(back, nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().icon, MessageService::Icon::Question);
    EXPECT_TRUE(messages.front().text.contains(QStringLiteral("Copy.ZData")));
    EXPECT_EQ(pages(back).Count(), 2);
    EXPECT_FALSE(back->projectStored());
    const QByteArray hash = fileHash(saved);
    EXPECT_FALSE(back->FileSave()); // the name dialog is cancelled
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(fileHash(saved), hash);
    ASSERT_TRUE(frame().closeDocumentWindow(back));

    // Yes: the stored project runs.
    messages.clear();
    answers = {MessageService::Yes};
    back = open(saved);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->projectStored());
    EXPECT_EQ(messages.size(), 1u);
}

// A stored project that was declined stays in the file byte for byte, save after save, until the user changes
// the document's own project.
TEST_F(CompoundDocumentTest, ADeclinedProjectIsKeptAsStoredThroughEverySave)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    doc->GetTheProject()->addModule(QStringLiteral("Mine"), QStringLiteral("function f() { return 42; }"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    const QString saved = elsewhere + QStringLiteral("/Kept.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(saved));
    ASSERT_TRUE(frame().closeDocumentWindow(doc));
    const QByteArray stored = projectBytes(saved);
    ASSERT_FALSE(stored.isEmpty());

    messages.clear();
    answers = {MessageService::No};
    QuarroDoc* back = open(saved);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->GetTheProject()->hasModule(QStringLiteral("Mine")));
    // Saved in place twice (as the QC run saves), and once under another name.
    back->setDirty(true);
    ASSERT_TRUE(back->InternalSaveAs(saved));
    EXPECT_EQ(projectBytes(saved), stored);
    back->setDirty(true);
    ASSERT_TRUE(back->InternalSave(true));
    EXPECT_EQ(projectBytes(saved), stored);
    const QString other = elsewhere + QStringLiteral("/KeptToo.ZData");
    ASSERT_TRUE(back->InternalSaveAs(other));
    EXPECT_EQ(projectBytes(other), stored);
    ASSERT_TRUE(frame().closeDocumentWindow(back));

    // Run after all: the stored project is the one first saved.
    answers = {MessageService::Yes};
    back = open(saved);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->projectStored());
    EXPECT_TRUE(back->GetTheProject()->hasModule(QStringLiteral("Mine")));
    ASSERT_TRUE(frame().closeDocumentWindow(back));

    // Declined, then changed by the user: the document's own project takes its place.
    answers = {MessageService::No};
    back = open(other);
    ASSERT_NE(back, nullptr);
    back->GetTheProject()->addModule(QStringLiteral("Theirs"), QStringLiteral("function g() { return 1; }"));
    ASSERT_TRUE(back->InternalSaveAs(other));
    EXPECT_NE(projectBytes(other), stored);
    ASSERT_TRUE(frame().closeDocumentWindow(back));
    answers = {MessageService::Yes};
    back = open(other);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetTheProject()->hasModule(QStringLiteral("Theirs")));
    EXPECT_FALSE(back->GetTheProject()->hasModule(QStringLiteral("Mine")));
}

// Document.Reload on a reopened compound document reads it again as it does a data file: the pages, objects and
// script come back, the Load event is raised again, and a file that no longer reads leaves the document as it is.
TEST_F(CompoundDocumentTest, ReloadReadsAReopenedDocumentAgain)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const QString saved = dataFolder() + QStringLiteral("/Reloaded.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(saved));
    ASSERT_TRUE(frame().closeDocumentWindow(doc));
    QuarroDoc* back = open(saved);
    ASSERT_NE(back, nullptr);
    const Snapshot before = snapshot(back);
    ASSERT_EQ(loads, 1);

    messages.clear();
    Document* automation = static_cast<DocumentWindow*>(back)->QuarroDoc();
    automation->Reload(); // as a script calls it
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    EXPECT_TRUE(back->Reloaded());
    EXPECT_TRUE(back->Initialized());
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(pages(back).Count(), 2);
    EXPECT_EQ(snapshot(back).keys, before.keys);
    EXPECT_FALSE(back->isDirty());
    EXPECT_EQ(shell->documents().size(), 1);
    EXPECT_EQ(back->TheFileName(), saved);
    // It is still the document's file: saved in place without a question, and read again once more.
    back->setDirty(true);
    ASSERT_TRUE(back->FileSave());
    EXPECT_TRUE(requests.empty());
    automation->Reload();
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(snapshot(back).keys, before.keys);

    // A file damaged meanwhile: a message, and the document stays as it is, still holding its file.
    const QString copy = saved + QStringLiteral(".good");
    ASSERT_TRUE(QFile::copy(saved, copy));
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a container at all");
    }
    back->setDirty(true);
    messages.clear();
    automation->Reload();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(loads, 3);
    EXPECT_TRUE(back->isDirty());
    EXPECT_EQ(pages(back).Count(), 2);
    EXPECT_EQ(snapshot(back).keys, before.keys);
}

TEST_F(CompoundDocumentTest, AStoredScriptPathOutsideTheScriptsFoldersIsNeverOpened)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    // The document names a script of another folder: saved so, it is looked for by its file name in the
    // scripts folders only, and that folder has none of the name.
    const QString elsewhere = dir.filePath(QStringLiteral("other"));
    QDir().mkpath(elsewhere);
    const QString evil = elsewhere + QStringLiteral("/Evil.ZScript");
    ASSERT_TRUE(QFile::copy(appData + QStringLiteral("/Scripts/Polarization.ZScript"), evil));
    Script* script = frame().AnalysisInternalOpen(evil, false, false);
    ASSERT_NE(script, nullptr);
    doc->SetTheScript(script);
    const QString saved = dataFolder() + QStringLiteral("/Named.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(saved));
    ASSERT_TRUE(frame().closeDocumentWindow(doc));
    script->Unload();
    shell->scripts().Remove(script);
    ASSERT_EQ(shell->host().projectOfFile(evil), nullptr);

    messages.clear();
    EXPECT_EQ(open(saved), nullptr);
    // The message names the script it sought, in the scripts folder, and why it did not open.
    EXPECT_TRUE(messageShown(QStringLiteral("Unable to open specified Analysis Script.  Please check the Tag "
                                            "assignment and make sure the script is in the appropriate directory.\n\n"
                                            "The file \"%1/Scripts/Evil.ZScript\" does not exist.")
                                 .arg(appData)))
        << (messages.empty() ? std::string() : messages.back().text.toStdString());
    EXPECT_EQ(shell->host().projectOfFile(evil), nullptr);

    // With a script of that name in the scripts folder, that one is used.
    ASSERT_TRUE(QFile::copy(evil, appData + QStringLiteral("/Scripts/Evil.ZScript")));
    QuarroDoc* back = open(saved);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QFileInfo(back->TheScript()->TheFileName()).absolutePath(), QFileInfo(appData + QStringLiteral("/Scripts")).absoluteFilePath());
    EXPECT_EQ(shell->host().projectOfFile(evil), nullptr);
}

TEST_F(CompoundDocumentTest, DamagedDocumentsAndUnknownTextFilesDoNotOpen)
{
    ASSERT_TRUE(startWithDocuments());
    // A container without the document's streams.
    const QString empty = documents + QStringLiteral("/Empty.ZData");
    {
        auto file = CompoundFile::create(empty);
        file->root().createStream(QStringLiteral("Other"));
        file->commit();
    }
    messages.clear();
    EXPECT_EQ(open(empty), nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.startsWith(QStringLiteral("The document could not be read")));
    // "quillet" in lower case is no older-dialect file: it goes to the tag lookup of the other dialect.
    const QString lower = TestSupport::writeFile(documents + QStringLiteral("/Lower.DTA"), "quillet\r\nA\tB\r\n");
    messages.clear();
    EXPECT_EQ(open(lower), nullptr);
    EXPECT_TRUE(messageShown(QStringLiteral("This is not a valid Zelvan Data File.")));
    // A missing file.
    messages.clear();
    EXPECT_EQ(open(documents + QStringLiteral("/Gone.ZData")), nullptr);
    EXPECT_TRUE(messageShown(QStringLiteral("This file could not be opened.  It may have been moved or deleted.")));
    EXPECT_EQ(shell->documents().size(), 0);
}

} // namespace
