/*
 * Tests of Script, Scripts and the ZelvanScript face on the shell fixture. SetUp opens both global
 * projects and saves a module into each (Units.Scale and Site.Label), so script code can call them
 * by module name. Tests create, save, reopen and run scripts against a TestDocument, then check
 * the recorded messages, the log lines and the settings file. commitFromAnotherCopy edits a saved
 * file through SQLite so that a later save meets a commit it did not make.
 */
#include "Script.h"

#include "AppSettings.h"
#include "ClassRegistry.h"
#include "CompoundFile.h"
#include "GlobalProject.h"
#include "MemberCall.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "Scripts.h"
#include "ShellTestFixture.h"
#include "TestSupport.h"
#include "ZelvanScript.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <sqlite3.h>

namespace {

// What an analysis script sees of a document.
class TestDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER m_name)
public:
    // Scripts can call this because it is Q_INVOKABLE. It returns the page count after appending,
    // so the first call gives 1 and the second 2.
    Q_INVOKABLE int AddPage(const QString& caption)
    {
        pages << caption;
        return int(pages.size());
    }
    // Exposed to scripts as the Name property through MEMBER, so script code reads and writes
    // m_name directly.
    QString m_name = QStringLiteral("Run1.dta");
    QStringList pages;
};

class ScriptTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell->openGlobalProjects();
        GlobalProject& standard = *shell->standardGlobalProject();
        standard.GetTheProject()->addModule(QStringLiteral("Units"), QStringLiteral("function Scale(v) { return v * 1000; }"));
        // ASSERT in SetUp ends the test when a global project cannot be saved.
        ASSERT_TRUE(standard.Save());
        GlobalProject& custom = *shell->customGlobalProject();
        custom.GetTheProject()->addModule(QStringLiteral("Site"), QStringLiteral("function Label() { return 'Lab 4'; }"));
        ASSERT_TRUE(custom.Save());
    }

    // A new script with this Main module, saved as a ".ZScript" file and closed.
    QString savedScript(const QString& name, const QString& mainSource)
    {
        Script s(*shell);
        EXPECT_TRUE(s.InternalNew());
        s.project()->setModuleSource(QStringLiteral("Main"), mainSource);
        EXPECT_TRUE(s.InternalSaveAs(scriptPath(name)));
        // Unloading closes the file, so a later InternalOpen of the same path does not meet the
        // already-open check.
        EXPECT_TRUE(s.Unload());
        return scriptPath(name);
    }

    // Tells the file, as another copy of the program would by committing it, that it changed.
    static void commitFromAnotherCopy(const QString& path)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // Raising the stored generation value is the change that makes a later save in this copy
        // ask before overwriting.
        ASSERT_EQ(sqlite3_exec(db, "UPDATE info SET value = value + 1 WHERE key = 'generation'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
};

TEST_F(ScriptTest, ANewScriptSavedReopenedAndRunForADocument)
{
    // Main adds "Lab 4" as page 1. The helper adds "Grid" and returns 2, Units.Scale(2) gives 2000
    // and GlobalProject.Units.Scale(1) gives 1000. That makes 3002.
    const QString path = savedScript(QStringLiteral("Corrosion.ZScript"), QStringLiteral(
        "function Main(doc) {\n"
        "  doc.AddPage(Site.Label());\n"
        "  return ThisScriptHelper.Pages(doc) + Units.Scale(2) + GlobalProject.Units.Scale(1);\n"
        "}"));
    {   // a second module, added after the first save
        Script s(*shell);
        ASSERT_TRUE(s.InternalOpen(path, true));
        s.project()->addModule(QStringLiteral("ThisScriptHelper"), QStringLiteral("function Pages(d) { return d.AddPage('Grid'); }"));
        EXPECT_TRUE(s.FileSave());
        ASSERT_TRUE(s.Unload());
    }
    Script s(*shell);
    ASSERT_TRUE(s.InternalOpen(path, true));
    EXPECT_EQ(s.TheFileName(), path);
    EXPECT_EQ(s.project()->displayName(), QStringLiteral("Corrosion.ZScript"));
    EXPECT_EQ(s.optionsName(), QStringLiteral("Corrosion"));
    // The four references are the two global projects and two type libraries.
    EXPECT_EQ(s.project()->references().size(), 4u); // both global projects, both type libraries
    TestDocument doc;
    s.project()->addHostItem(QStringLiteral("ThisDocument"), &doc);
    EXPECT_EQ(s.project()->run(QStringLiteral("Main"), QStringLiteral("Main"), {QVariant::fromValue<QObject*>(&doc)}).toInt(), 3002);
    EXPECT_EQ(doc.pages, (QStringList{QStringLiteral("Lab 4"), QStringLiteral("Grid")}));
    // Run calls Main with the document once more, adding two pages, for 4 in all.
    s.Run(&doc);
    EXPECT_EQ(doc.pages.size(), 4);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(log.lines.mid(log.lines.size() - 3),
              (QStringList{QStringLiteral("Script.InternalOpen: FileToOpen = ") + path,
                           QStringLiteral("Script.InternalOpen: Open Project as Normal"),
                           QStringLiteral("Script.InternalOpen: Success!")}));
}

TEST_F(ScriptTest, RunReportsAMissingMainAndAMainThatNeedsADocument)
{
    struct Case { const char* source; bool withOwner; const char* title; };
    // Cases, in order: no Main with a document gives "Unable to Execute Main"; a Main needing a
    // document without one gives "Unable to Run Script"; an exception inside Main shows nothing;
    // an endless loop gives "Script Interrupted".
    const Case cases[] = {
        {"function Other() {}", true, "Unable to Execute Main"},
        {"function Main(doc) {}", false, "Unable to Run Script"},
        {"function Main() { throw new Error('ignored'); }", false, nullptr},
        {"function Main() { while (true) {} }", false, "Script Interrupted"},
    };
    // The limit only needs to be reached by the endless loop in the last case.
    shell->host().setRunTimeLimit(2000); // far above the runs that end, which take milliseconds
    TestDocument doc;
    for (const Case& c : cases) {
        Script s(*shell);
        ASSERT_TRUE(s.InternalNew());
        s.project()->setModuleSource(QStringLiteral("Main"), QString::fromLatin1(c.source));
        messages.clear();
        s.Run(c.withOwner ? &doc : nullptr);
        // Running is enabled again after every case, the interrupted one included.
        EXPECT_TRUE(shell->host().isRunEnabled());
        if (!c.title) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.source;
            EXPECT_EQ(messages[0].title, QString::fromLatin1(c.title));
            EXPECT_EQ(messages[0].icon, MessageService::Icon::Warning);
        }
        // Clearing the changed flag leaves nothing pending when s goes out of scope.
        s.project()->setChanged(false);
    }
    Script after(*shell); // the program goes on after an interrupted script
    ASSERT_TRUE(after.InternalNew());
    after.project()->setModuleSource(QStringLiteral("Main"), QStringLiteral("function Main() { return 5; }"));
    EXPECT_EQ(after.project()->run(QStringLiteral("Main"), QStringLiteral("Main")).toInt(), 5);
    after.project()->setChanged(false);
}

TEST_F(ScriptTest, QcModeHandsTheNumberAsSecondArgument)
{
    Script s(*shell);
    ASSERT_TRUE(s.InternalNew());
    s.project()->setModuleSource(QStringLiteral("Main"), QStringLiteral("function Main(doc, n) { doc.Name = String(n); }"));
    // In QC mode the number 17 goes to Main as its second argument, and String(n) stores "17" in
    // the document's Name.
    shell->setQcMode(true, 17);
    TestDocument doc;
    s.Run(&doc);
    EXPECT_EQ(doc.m_name, QStringLiteral("17"));
    s.project()->setChanged(false);
}

TEST_F(ScriptTest, AReadOnlyFileOpensReadOnlyAndAnOpenFileIsNotOpenedTwice)
{
    const QString path = savedScript(QStringLiteral("Tafel.ZScript"), QStringLiteral("function Main() {}"));
    {
        Script first(*shell);
        ASSERT_TRUE(first.InternalOpen(path, true));
        Script second(*shell);
        // A second Script on the same path is refused, the editor is shown, and the log records
        // the file as already open.
        EXPECT_FALSE(second.InternalOpen(path, true));
        EXPECT_EQ(messages.back().text, QStringLiteral("Analysis Script is already open."));
        EXPECT_TRUE(shell->host().isEditorVisible());
        EXPECT_EQ(log.lines.back(), QStringLiteral("Script.InternalOpen: File appears to be open already"));
        // the same file under another name is caught by the file's lock
        const QString link = scriptPath(QStringLiteral("Link.ZScript"));
        // The link names the same file by another path, so only the lock on the file catches it.
        ASSERT_TRUE(QFile::link(path, link));
        Script third(*shell);
        EXPECT_FALSE(third.InternalOpen(link, false));
        EXPECT_EQ(log.lines.back(), QStringLiteral("Script.InternalOpen: No Permission or Sharing Violation"));
    }
    // Once the block has closed every Script on it, the file is made owner-read-only. InternalOpen
    // then logs its fallback and opens the project read-only.
    QFile::setPermissions(path, QFile::ReadOwner);
    Script s(*shell);
    ASSERT_TRUE(s.InternalOpen(path, true));
    EXPECT_TRUE(s.project()->isReadOnly());
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Script.InternalOpen: No Permission to open file, trying as read only")));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("Script.InternalOpen: Open Project as Read Only")));

    Script broken(*shell);
    // A plain text file is not a script file, so the open fails with its message.
    const QString text = TestSupport::writeFile(scriptPath(QStringLiteral("x.ZScript")), "text");
    EXPECT_FALSE(broken.InternalOpen(text, true));
    EXPECT_EQ(messages.back().text, QStringLiteral("Unable to open Zelvan Analysis script."));
}

TEST_F(ScriptTest, SavingAfterAnotherCopyCommittedAsksAndADeclinedOverwriteIsNoSave)
{
    Script s(*shell);
    ASSERT_TRUE(s.InternalNew());
    ASSERT_TRUE(s.InternalSaveAs(scriptPath(QStringLiteral("Eis.ZScript"))));
    commitFromAnotherCopy(s.TheFileName());
    s.project()->addModule(QStringLiteral("More"));
    answers = {MessageService::No};
    // Answering No makes InternalSave return false with the project still changed. The later Yes
    // lets FileSave overwrite.
    EXPECT_FALSE(s.InternalSave(false));
    EXPECT_TRUE(messages.back().text.contains(QStringLiteral("has been changed by another copy of the Orvalis.")));
    EXPECT_TRUE(s.project()->isChanged());
    answers = {MessageService::Yes};
    EXPECT_TRUE(s.FileSave());
    EXPECT_FALSE(s.project()->isChanged());
}

TEST_F(ScriptTest, AFailedSaveAsKeepsTheOldFileAndName)
{
    Script s(*shell);
    ASSERT_TRUE(s.InternalNew());
    const QString path = scriptPath(QStringLiteral("Cv.ZScript"));
    ASSERT_TRUE(s.InternalSaveAs(path));
    const auto storage = s.project()->storage();
    // Two failing targets: one in a folder that does not exist, and one where a folder already
    // takes the file's name. After each, the name, display name and storage must be unchanged.
    QDir().mkpath(scriptPath(QStringLiteral("Folder.ZScript"))); // a folder where the file should go: the commit fails
    for (const QString& bad : {scriptPath(QStringLiteral("no/such/x.ZScript")), scriptPath(QStringLiteral("Folder.ZScript"))}) {
        EXPECT_FALSE(s.InternalSaveAs(bad)) << qPrintable(bad);
        EXPECT_EQ(s.TheFileName(), path);
        EXPECT_EQ(s.project()->displayName(), QStringLiteral("Cv.ZScript"));
        EXPECT_EQ(s.project()->storage(), storage);
    }
    EXPECT_TRUE(QFileInfo(scriptPath(QStringLiteral("Folder.ZScript"))).isDir());
    s.project()->addModule(QStringLiteral("Later"));
    // The script still saves into its old file, which a separate reader confirms once the script
    // is unloaded.
    EXPECT_TRUE(s.FileSave()); // still saves into its old file
    ScriptHost reader;
    EXPECT_TRUE(s.Unload());
    EXPECT_TRUE(reader.openProject(CompoundFile::open(path, CompoundFile::Access::ReadOnly), true)->hasModule(QStringLiteral("Later")));
}

TEST_F(ScriptTest, NewScriptsAreNumberedAfterTheUntitledDocuments)
{
    struct Case { QStringList captions; QString expected; };
    // Only captions of "Untitled" plus digits count, with case ignored. Here the highest is 7
    // (from UNTITLED7), so the new script is Untitled8. With no captions it is Untitled1.
    const Case cases[] = {
        {{}, QStringLiteral("Untitled1")},
        {{QStringLiteral("Untitled2"), QStringLiteral("UNTITLED7"), QStringLiteral("Untitledx"), QStringLiteral("Run.dta")},
         QStringLiteral("Untitled8")},
    };
    for (const Case& c : cases) {
        shell->setDocumentCaptions(c.captions);
        Script s(*shell);
        ASSERT_TRUE(s.InternalNew());
        EXPECT_EQ(s.project()->displayName(), c.expected);
        EXPECT_EQ(s.optionsName(), c.expected);
        EXPECT_TRUE(s.TheFileName().isEmpty());
        EXPECT_FALSE(s.project()->isChanged());
        EXPECT_EQ(s.project()->moduleNames(), QStringList{QStringLiteral("Main")});
    }
}

TEST_F(ScriptTest, InternalNewReportsItsFailures)
{
    // A second shell whose global projects were never opened makes InternalNew fail. It leaves no
    // project, no host project and no entry in scripts, and gives one message and a log line.
    StandInShell bare(&log); // global projects never opened
    Script s(bare);
    EXPECT_FALSE(s.InternalNew());
    EXPECT_EQ(s.project(), nullptr);
    EXPECT_TRUE(bare.host().projects().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Unable to create a new analysis script."));
    EXPECT_TRUE(log.lines.back().startsWith(QStringLiteral("Script.InternalNew: ")));
    EXPECT_EQ(bare.scripts().size(), 0);
}

TEST_F(ScriptTest, ScriptsItemByNumberAndByPathIgnoringCase)
{
    const QString a = savedScript(QStringLiteral("A.ZScript"), QStringLiteral("function Main() {}"));
    const QString b = savedScript(QStringLiteral("B.ZScript"), QStringLiteral("function Main() {}"));
    Script sa(*shell), sb(*shell);
    ASSERT_TRUE(sa.InternalOpen(a, false));
    ASSERT_TRUE(sb.InternalOpen(b, false));
    Scripts& all = shell->scripts();
    // Item counts from 1 and also takes a double. 3 and 0 both end with the same error code. A
    // path matches ignoring case, and an unknown path gives nullptr.
    EXPECT_EQ(all.Count(), QVariant(2));
    EXPECT_EQ(all.Item(1), &sa);
    EXPECT_EQ(all.Item(2.0), &sb);
    EXPECT_EQ(resultOf([&] { all.Item(3); }), qint32(0x800A0009));
    EXPECT_EQ(resultOf([&] { all.Item(0); }), qint32(0x800A0009));
    EXPECT_EQ(all.Item(b.toUpper()), &sb);
    EXPECT_EQ(all.Item(QStringLiteral("nothing")), nullptr);
    all.Remove(&sa);
    // After the first script is removed, the rest are renumbered, so 1 gives the second.
    EXPECT_EQ(all.Item(1), &sb);
}

TEST_F(ScriptTest, OptionsCurrentAndDefaultAreSeparateAndKeysAreEscaped)
{
    Script s(*shell);
    // Given a path, InternalNew takes the options section from the file's base name, here "Tafel".
    ASSERT_TRUE(s.InternalNew(scriptPath(QStringLiteral("Tafel.ZScript"))));
    // A value set with false is read back only with true, and one set with true only with false,
    // so the two stores never mix.
    s.SetOption(QStringLiteral("Beta"), QStringLiteral("0.12"), false);
    EXPECT_EQ(s.GetOption(QStringLiteral("Beta"), QStringLiteral("none"), false), QStringLiteral("none"));
    EXPECT_EQ(s.GetOption(QStringLiteral("Beta"), QStringLiteral("none"), true), QStringLiteral("0.12"));
    s.SetOption(QStringLiteral("Beta"), QStringLiteral("0.2"), true);
    EXPECT_EQ(s.GetOption(QStringLiteral("Beta"), QStringLiteral("none"), false), QStringLiteral("0.2"));
    EXPECT_EQ(s.GetOption(QStringLiteral("Beta"), QStringLiteral("none"), true), QStringLiteral("0.12"));
    // keys with separators stay one key of this section
    const QStringList keys{QStringLiteral("a/b"), QStringLiteral("..\\..\\Paths\\DatabaseDir"), QStringLiteral("100%")};
    for (const QString& key : keys)
        s.SetOption(key, key + QStringLiteral("!"), false);
    for (const QString& key : keys)
        EXPECT_EQ(s.GetOption(key, {}, true), key + QStringLiteral("!"));
    EXPECT_EQ(s.GetOption(QStringLiteral("a"), QStringLiteral("x"), true), QStringLiteral("x"));
    // escaped once, by the settings store: "a/b" is the key "a%2Fb", not "a%252Fb"
    const QSettings ini(dir.filePath(QStringLiteral("settings/Zelvan Instruments/Zelvan Orvalis.ini")), QSettings::IniFormat);
    const QStringList stored = ini.allKeys();
    EXPECT_EQ(stored.filter(QRegularExpression(QStringLiteral("/a%2Fb$"))).size(), 1) << stored.join(u' ').toStdString();
    EXPECT_TRUE(stored.filter(QStringLiteral("%252F")).isEmpty()) << stored.join(u' ').toStdString();
    EXPECT_EQ(GetAppSetting(AppSettings::MainProgram, QStringLiteral("Paths"), QStringLiteral("DatabaseDir"), QStringLiteral("kept")),
              QStringLiteral("kept"));
    // same base name in another folder: the same options
    Script other(*shell);
    // Another folder with the same base name reads the same option section.
    ASSERT_TRUE(other.InternalNew(dir.filePath(QStringLiteral("Tafel.ZScript"))));
    EXPECT_EQ(other.GetOption(QStringLiteral("Beta"), {}, true), QStringLiteral("0.12"));
    s.project()->setChanged(false);
    other.project()->setChanged(false);
}

TEST_F(ScriptTest, ZelvanScriptRunsWithAnArrayInAnArrayAndNamesTheFile)
{
    Script s(*shell);
    ASSERT_TRUE(s.InternalNew());
    s.project()->setModuleSource(QStringLiteral("Main"), QStringLiteral(
        "var got;\nfunction Take(a) { got = JSON.stringify(a) + ':' + arguments.length; }\nfunction Got() { return got; }\n"
        "function Fails(a) { throw { number: 77, description: 'no' }; }"));
    ZelvanScript face;
    face.SetTheScript(&s);
    EXPECT_TRUE(face.Name().isEmpty());
    // Take receives one argument, an array holding the extra arguments as an array, so got becomes
    // [[1,"two"]]:1.
    face.Run(QStringLiteral("Main"), QStringLiteral("Take"), 1, QStringLiteral("two"));
    EXPECT_EQ(s.project()->run(QStringLiteral("Main"), QStringLiteral("Got")).toString(), QStringLiteral("[[1,\"two\"]]:1"));
    // The number 77 of the thrown object becomes the result code.
    EXPECT_EQ(resultOf([&] { face.Run(QStringLiteral("Main"), QStringLiteral("Fails")); }), 77);
    // as scripts call it, late bound, with any number of arguments
    QVariantList many{QStringLiteral("Main"), QStringLiteral("Take")};
    for (int i = 1; i <= 40; ++i)
        many << i;
    // Called late bound with 40 extra arguments, they all arrive inside the array. With none, Take
    // receives [[]].
    ASSERT_TRUE(MemberCall::call(&face, QStringLiteral("Run"), many).ok());
    EXPECT_TRUE(s.project()->run(QStringLiteral("Main"), QStringLiteral("Got")).toString().endsWith(QStringLiteral(",39,40]]:1")));
    ASSERT_TRUE(MemberCall::call(&face, QStringLiteral("Run"), {QStringLiteral("Main"), QStringLiteral("Take")}).ok());
    EXPECT_EQ(s.project()->run(QStringLiteral("Main"), QStringLiteral("Got")).toString(), QStringLiteral("[[]]:1"));
    EXPECT_TRUE(shell->host().isRunEnabled());
    // A numeric default comes back as the string "5".
    EXPECT_EQ(face.GetOption(QStringLiteral("k"), 5, true), QStringLiteral("5"));
    ASSERT_TRUE(s.InternalSaveAs(scriptPath(QStringLiteral("Named.ZScript"))));
    EXPECT_EQ(face.Name(), scriptPath(QStringLiteral("Named.ZScript")));
}

TEST_F(ScriptTest, UnloadAsksAboutChangesAndARefusedSaveKeepsTheScript)
{
    Script s(*shell);
    ASSERT_TRUE(s.InternalNew());
    s.project()->addModule(QStringLiteral("Work"));
    // Cancel keeps the script loaded. Yes with a cancelled Save As also keeps it and its changes.
    // Only No unloads it and discards them.
    answers = {MessageService::Cancel};
    EXPECT_FALSE(s.Unload());
    EXPECT_EQ(messages.back().title, QStringLiteral("Unloading unreferenced script..."));
    answers = {MessageService::Yes}; // Save As is cancelled: the changes stay
    chosenFiles = {QString()};
    EXPECT_FALSE(s.Unload());
    EXPECT_NE(s.project(), nullptr);
    answers = {MessageService::No};
    EXPECT_TRUE(s.Unload());
    EXPECT_EQ(s.project(), nullptr);
}

TEST_F(ScriptTest, ScriptsCreateScriptsByProgId)
{
    Script s(*shell);
    ASSERT_TRUE(s.InternalNew());
    s.project()->setModuleSource(QStringLiteral("Main"), QStringLiteral(
        "function Make() { var n = CreateObject('ZelvanOrvalis.Script'); return n.InternalNew() && n.TheFileName() === ''; }"));
    const int before = shell->scripts().size();
    EXPECT_TRUE(s.project()->run(QStringLiteral("Main"), QStringLiteral("Make")).toBool());
    EXPECT_EQ(shell->scripts().size(), before + 1);
    s.project()->setChanged(false);
}

} // namespace

#include "ScriptTest.moc"
