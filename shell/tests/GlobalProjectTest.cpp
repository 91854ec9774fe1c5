/*
 * Tests of GlobalProject on the shell fixture: creating both files on first start, the folder
 * setting, a missing folder, read-only files, a file that fails to open, a commit by another copy,
 * and the release prompt. Every message box is recorded in messages and answered from answers.
 * chosenFiles answers the file dialogs in order. Several tests build their own GlobalProject on
 * the shell so they can drive OpenGlobalProject directly.
 */
#include "GlobalProject.h"

#include "AppSettings.h"
#include "CompoundFile.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "ShellTestFixture.h"
#include "TestSupport.h"

#include <QFile>

namespace {

// A file that cannot be opened yields an empty array, so the byte comparisons that follow fail
// instead of the helper stopping the test.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

using GlobalProjectTest = ShellTest;

TEST_F(GlobalProjectTest, FirstStartCreatesBothFilesWithEmptyProjects)
{
    shell->openGlobalProjects();
    EXPECT_TRUE(messages.empty());
    // Each tuple pairs one accessor with its expected file and project name. The project's name is
    // the given name, while its display name is the file name.
    for (auto [global, file, project] : {std::tuple{shell->standardGlobalProject(), "ZelvanOrvalis.pat", "GlobalProject"},
                                         std::tuple{shell->customGlobalProject(), "CustomAnalysisRoutines.pat", "CustomGlobalProject"}}) {
        const QString path = globalFolder() + QString::fromLatin1(file);
        EXPECT_EQ(global->filePath(), path);
        EXPECT_EQ(global->GetTheProject()->name(), QString::fromLatin1(project));
        EXPECT_EQ(global->GetTheProject()->displayName(), QString::fromLatin1(file));
        EXPECT_FALSE(global->GetTheProject()->isChanged());
        // The file must already hold a ScriptProject storage, so the first start writes the empty
        // project to disk and does not only pick the path.
        auto stored = CompoundFile::open(path, CompoundFile::Access::ReadOnly);
        EXPECT_TRUE(stored->root().hasStorage(QStringLiteral("ScriptProject")));
    }
}

TEST_F(GlobalProjectTest, AFolderSettingWithoutTrailingSeparatorGetsOne)
{
    const QString folder = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(folder);
    // dir.filePath gives the folder without a trailing separator; the expected path shows that
    // exactly one "/" is put before the file name.
    SaveAppSetting(AppSettings::MainProgram, QStringLiteral("Paths"), QStringLiteral("GlobalProjectDir"), folder);
    GlobalProject g(*shell);
    g.OpenGlobalProject(QStringLiteral("ZelvanOrvalis.pat"), true, QStringLiteral("GlobalProject"));
    EXPECT_EQ(g.filePath(), folder + QStringLiteral("/ZelvanOrvalis.pat"));
    EXPECT_TRUE(QFile::exists(g.filePath()));
}

TEST_F(GlobalProjectTest, AMissingFolderEndsWithItsMessage)
{
    // With the whole folder removed, OpenGlobalProject ends with the FolderMissing result that
    // resultOf reports, after exactly one message naming the folder.
    QDir(globalFolder()).removeRecursively();
    GlobalProject g(*shell);
    EXPECT_EQ(resultOf([&] { g.OpenGlobalProject(QStringLiteral("ZelvanOrvalis.pat"), true, QStringLiteral("GlobalProject")); }),
              GlobalProject::FolderMissing);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("The global project directory, %1 does not exist.  Please reinstall the software.")
                                    .arg(globalFolder()));
}

TEST_F(GlobalProjectTest, AReadOnlyFileOpensReadOnlyWithoutMessage)
{
    shell->openGlobalProjects();
    const QString path = shell->standardGlobalProject()->filePath();
    // The first shell is destroyed before the permission change so the new shell opens the file
    // afresh. setCurrent has to follow because the current context pointed at the destroyed shell.
    shell.reset();
    QFile::setPermissions(path, QFile::ReadOwner);
    shell = std::make_unique<StandInShell>(&log);
    ShellContext::setCurrent(shell.get());
    shell->openGlobalProjects();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(shell->standardGlobalProject()->GetTheProject()->isReadOnly());
    EXPECT_TRUE(shell->standardGlobalProject()->GetTheProject()->storage()->isReadOnly());
    // Only the standard file was made read-only, so the custom project must stay writable.
    EXPECT_FALSE(shell->customGlobalProject()->GetTheProject()->isReadOnly());
}

// The empty project that stands in for a file that failed to open never replaces that file.
TEST_F(GlobalProjectTest, AProjectThatFailedToOpenIsNeverSavedOverItsFile)
{
    // Text that is not a compound file makes the open fail, which leaves an empty project named
    // GlobalProject in place of the file.
    const QString path = TestSupport::writeFile(globalFolder() + QStringLiteral("ZelvanOrvalis.pat"), "not a project");
    GlobalProject g(*shell);
    g.OpenGlobalProject(QStringLiteral("ZelvanOrvalis.pat"), true, QStringLiteral("GlobalProject"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("The existing Global Project was not able to be accessed.")));
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("saving it asks for another file name")));
    EXPECT_EQ(messages[0].icon, MessageService::Icon::Critical);
    EXPECT_TRUE(g.openFailed());
    EXPECT_EQ(g.GetTheProject()->name(), QStringLiteral("GlobalProject"));
    g.GetTheProject()->addModule(QStringLiteral("Startup"), QStringLiteral("function Main() {}"));

    // The two queued file choices answer two saves in turn: the empty name cancels the first, and
    // the second picks the failing file itself, which is refused with a message.
    chosenFiles = {QString(), path};
    EXPECT_FALSE(g.Save()); // cancelled
    EXPECT_FALSE(g.Save()); // the same file: refused with a message
    EXPECT_EQ(bytesOf(path), QByteArray("not a project"));
    EXPECT_TRUE(messages.back().text.contains(QStringLiteral("is kept as it is")));

    const QString other = globalFolder() + QStringLiteral("Recovered.pat");
    // A different file is accepted: filePath moves there, the project is no longer changed, and
    // the original bytes are still untouched.
    chosenFiles = {other};
    EXPECT_TRUE(g.Save());
    EXPECT_EQ(g.filePath(), other);
    EXPECT_FALSE(g.GetTheProject()->isChanged());
    EXPECT_EQ(bytesOf(path), QByteArray("not a project"));
    EXPECT_TRUE(CompoundFile::open(other, CompoundFile::Access::ReadOnly)->root().hasStorage(QStringLiteral("ScriptProject")));
}

// Two copies of the program hold the same global project; the one that commits second is asked.
TEST_F(GlobalProjectTest, SavingAfterAnotherCopyCommittedAsksBeforeOverwriting)
{
    shell->openGlobalProjects();
    GlobalProject& mine = *shell->standardGlobalProject();
    // A second shell with its own GlobalProject on the same file plays the other copy, and its
    // Save commits first.
    StandInShell otherCopy(&log);
    GlobalProject theirs(otherCopy);
    theirs.OpenGlobalProject(QStringLiteral("ZelvanOrvalis.pat"), true, QStringLiteral("GlobalProject"));
    theirs.GetTheProject()->addModule(QStringLiteral("Theirs"));
    ASSERT_TRUE(theirs.Save());

    mine.GetTheProject()->addModule(QStringLiteral("Mine"));
    // No leaves mine changed and the file holding only Theirs. The later Yes writes mine over it,
    // so only Mine remains, because mine never loaded Theirs.
    answers = {MessageService::No};
    EXPECT_FALSE(mine.Save());
    EXPECT_EQ(messages.back().text, QStringLiteral("The file \"%1\" has been changed by another copy of the Orvalis. "
                                                   "Do you want to save this file anyway, overwriting those changes?")
                                        .arg(mine.filePath()));
    EXPECT_TRUE(mine.GetTheProject()->isChanged());
    // modulesIn reads the file through a separate ScriptHost opened read-only, so it shows what
    // was committed, not the in-memory project.
    const auto modulesIn = [&](const QString& path) {
        ScriptHost reader;
        return reader.openProject(CompoundFile::open(path, CompoundFile::Access::ReadOnly), true)->moduleNames();
    };
    EXPECT_EQ(modulesIn(mine.filePath()), QStringList{QStringLiteral("Theirs")});
    answers = {MessageService::Yes};
    EXPECT_TRUE(mine.Save());
    EXPECT_FALSE(mine.GetTheProject()->isChanged());
    EXPECT_EQ(modulesIn(mine.filePath()), QStringList{QStringLiteral("Mine")});
}

TEST_F(GlobalProjectTest, TheReleasePromptSavesAChangedProject)
{
    shell->openGlobalProjects();
    GlobalProject& g = *shell->customGlobalProject();
    // An unchanged project releases with true and asks nothing.
    EXPECT_TRUE(g.ReleasePrompt());
    EXPECT_TRUE(messages.empty());
    g.GetTheProject()->addModule(QStringLiteral("Routines"));
    // With Yes queued, the release prompt saves the project, which is then no longer changed; the
    // message title and text are checked against it.
    answers = {MessageService::Yes};
    EXPECT_TRUE(g.ReleasePrompt());
    EXPECT_EQ(messages.back().text, QStringLiteral("The CustomGlobalProject '%1' has changed.  Do you want to save the changes?")
                                        .arg(g.filePath()));
    EXPECT_EQ(messages.back().title, QStringLiteral("Save Changes?"));
    EXPECT_FALSE(g.GetTheProject()->isChanged());
    // the editor's save request saves too
    g.GetTheProject()->addModule(QStringLiteral("More"));
    // A save request coming from the project itself also saves, and leaves the project unchanged.
    g.GetTheProject()->requestSave();
    EXPECT_FALSE(g.GetTheProject()->isChanged());
}

} // namespace

// The global project the program ships leaves every File command to the program and runs its start-up.
TEST(ShippedGlobalProject, LeavesTheFileCommandsToTheProgram)
{
    // Runs against the staged data folder and is skipped when the build has none.
    const QString path = TestSupport::stagePath(QStringLiteral("Global Projects/ZelvanOrvalis.pat"));
    if (!QFile::exists(path))
        GTEST_SKIP() << "the data folder is not part of this build";
    ScriptHost host;
    ScriptProject* project = host.openProject(CompoundFile::open(path, CompoundFile::Access::ReadOnly), true);
    ASSERT_NE(project, nullptr);
    EXPECT_NO_THROW(project->run(QStringLiteral("Startup"), QStringLiteral("Main")));
    // Each listed File command must return an invalid QVariant, which this test takes as the
    // command being left to the program.
    for (const char* command : {"FileNew", "FileOpen", "FileClose", "FileUndo", "FileOverlay", "FileSave",
                                "FilePrintTabs", "FileSaveAs", "FileExit"})
        EXPECT_FALSE(project->run(QStringLiteral("ZelvanStandardCommands"), QString::fromLatin1(command)).isValid())
            << command;
    // The menu handler given "mnu100" must answer false.
    EXPECT_EQ(project->run(QStringLiteral("ZelvanStandardCommands"), QStringLiteral("StandardMenuHandler"),
                           {QStringLiteral("mnu100")}),
              QVariant(false));
}
