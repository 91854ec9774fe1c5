/*
 * Tests the modFileDialog wrappers by replacing the real dialog with a responder that records each
 * CommonDialogService request and returns a prepared answer. Each test checks the folder, view
 * state or files the wrappers read from and write to settings, which are then read back through
 * TempStore's rawValue. Start folders and view states are kept under separate setting sections per
 * dialog kind, so one dialog's choice never moves another. The last test checks how a
 * "description|pattern" filter string becomes dialog name filters.
 */
#include "AppSettings.h"
#include "TempStore.h"
#include "modFileDialog.h"

namespace {

class FileDialogTest : public TempStore
{
protected:
    void TearDown() override
    {
        // The responder is set through a static call and captures this fixture's this pointer, so
        // it is cleared before teardown; a later test would otherwise call into a destroyed
        // fixture.
        CommonDialogService::setResponder({});
        TempStore::TearDown();
    }
    // Answers every dialog with this answer and keeps the requests.
    void answerWith(const CommonDialogService::Answer& answer)
    {
        // The answer is captured by value and returned on every call. Calling answerWith again
        // replaces the responder but keeps adding to the same requests vector, which is why later
        // checks read requests.back().
        CommonDialogService::setResponder([this, answer](const CommonDialogService::Request& r) {
            requests.push_back(r);
            return answer;
        });
    }
    // Builds an accepted answer with the given paths; folder and view stay at their defaults.
    static CommonDialogService::Answer chosen(const QStringList& paths)
    {
        CommonDialogService::Answer a;
        a.accepted = true;
        a.paths = paths;
        return a;
    }
    // Returns an empty string when the key was never written.
    QString stored(const QString& key) const { return rawValue(key).toString(); }

    std::vector<CommonDialogService::Request> requests;
};

TEST_F(FileDialogTest, ScriptDialogStartsWhereTheLastOneClosed)
{
    // Nothing is stored yet, so the first dialog starts in the folder passed in, and choosing
    // "/lab/other/tafel.ZScript" stores its folder part "/lab/other".
    answerWith(chosen({QStringLiteral("/lab/other/tafel.ZScript")}));
    EXPECT_EQ(modFileDialog::EditScriptDialog(QStringLiteral("/opt/scripts")), QStringLiteral("/lab/other/tafel.ZScript"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Open"));
    EXPECT_EQ(requests[0].startFolder, QStringLiteral("/opt/scripts"));
    EXPECT_EQ(requests[0].filter, modFileDialog::ScriptFilter);
    EXPECT_EQ(requests[0].view, modFileDialog::ViewState{});
    EXPECT_EQ(stored(QStringLiteral("EditExistingAnalysisScript/StartPath")), QStringLiteral("/lab/other"));

    // A cancel still records the folder the dialog was in.
    CommonDialogService::Answer cancelled;
    // Not accepted and no paths, but the dialog reports the folder it was left in.
    cancelled.folder = QStringLiteral("/lab/third");
    answerWith(cancelled);
    EXPECT_EQ(modFileDialog::EditScriptDialog(QStringLiteral("/opt/scripts")), QString());
    // This cancelled call still started from "/lab/other", saved by the accepted call; the next
    // call shows the cancel stored "/lab/third".
    EXPECT_EQ(requests.back().startFolder, QStringLiteral("/lab/other"));
    EXPECT_EQ(modFileDialog::EditScriptDialog(QStringLiteral("/opt/scripts")), QString());
    EXPECT_EQ(requests.back().startFolder, QStringLiteral("/lab/third"));
    // The other script dialog keeps its own folder.
    modFileDialog::RunScriptDialog(QStringLiteral("/opt/scripts"));
    // RunScriptDialog reads a different key, so it falls back to the folder passed in.
    EXPECT_EQ(requests.back().startFolder, QStringLiteral("/opt/scripts"));
}

TEST_F(FileDialogTest, ViewStateIsKeptPerDialogKind)
{
    CommonDialogService::Answer a = chosen({QStringLiteral("/lab/a.dta")});
    a.view = modFileDialog::ViewState{28715, 1, 1};
    answerWith(a);
    QString start = QStringLiteral("/lab");
    modFileDialog::BrowseOpenFile(QStringLiteral("Pick"), QStringLiteral("Data|*.dta"), start, QStringLiteral("/raw"));
    // Each view field is stored as text under the open dialog's section; the save section stays
    // unwritten.
    EXPECT_EQ(stored(QStringLiteral("BrowseOpenDialog/View")), QStringLiteral("28715"));
    EXPECT_EQ(stored(QStringLiteral("BrowseOpenDialog/ColumnSorted")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("BrowseOpenDialog/ColumnDir")), QStringLiteral("1"));
    EXPECT_FALSE(rawValue(QStringLiteral("BrowseSaveDialog/View")).isValid());

    answerWith(chosen({QStringLiteral("/lab/a.dta")}));
    modFileDialog::BrowseOpenFile(QStringLiteral("Pick"), QStringLiteral("Data|*.dta"), start, QStringLiteral("/raw"));
    // The second open dialog starts with the view stored by the first, although its own answer
    // carries the default view.
    EXPECT_EQ(requests.back().view, (modFileDialog::ViewState{28715, 1, 1}));
    modFileDialog::BrowseSaveFile(QStringLiteral("Save"), QStringLiteral("Data|*.dta"), start, QStringLiteral("/raw"));
    EXPECT_EQ(requests.back().kind, CommonDialogService::Kind::SaveFile);
    EXPECT_EQ(requests.back().view, modFileDialog::ViewState{});
}

TEST_F(FileDialogTest, UnreadableViewValueGivesTheDefault)
{
    // "wide" cannot be read as a number, so View falls back to its default while ColumnSorted "2"
    // is still used: each field is read on its own.
    SaveAppSetting(AppSettings::MainProgram, modFileDialog::FileOpenSection, QStringLiteral("View"), QStringLiteral("wide"));
    SaveAppSetting(AppSettings::MainProgram, modFileDialog::FileOpenSection, QStringLiteral("ColumnSorted"), QStringLiteral("2"));
    const modFileDialog::ViewState state = modFileDialog::LoadViewState(modFileDialog::FileOpenSection);
    EXPECT_EQ(state.view, 28716);
    EXPECT_EQ(state.sortedColumn, 2);
}

TEST_F(FileDialogTest, OpenDialogsAndStartFolders)
{
    answerWith(chosen({QStringLiteral("/lab/run/a.dta"), QStringLiteral("/lab/run/b.dta")}));
    QString raw = QStringLiteral("/raw");
    // raw is both the start folder and an output: after the two files are chosen it holds their
    // folder.
    EXPECT_EQ(modFileDialog::ShowFileOpen(QStringLiteral("Data|*.dta"), raw).size(), 2);
    EXPECT_EQ(requests.back().startFolder, QStringLiteral("/raw"));
    EXPECT_EQ(requests.back().kind, CommonDialogService::Kind::OpenFiles);
    EXPECT_EQ(raw, QStringLiteral("/lab/run"));

    QString start;
    // BrowseOpenFile returns the first chosen path and writes its folder into start.
    EXPECT_EQ(modFileDialog::BrowseOpenFile(QStringLiteral("T"), QStringLiteral("Data|*.dta"), start, raw), QStringLiteral("/lab/run/a.dta"));
    EXPECT_EQ(start, QStringLiteral("/lab/run"));

    // A default answer is a cancel with no folder. BrowseOpenFiles then gives a list with one
    // empty string, ShowFileOpen an empty list, and raw keeps "/lab/run".
    answerWith(CommonDialogService::Answer{});
    EXPECT_EQ(modFileDialog::BrowseOpenFiles(QStringLiteral("T"), QStringLiteral("Data|*.dta"), start, raw), QStringList{QString()});
    EXPECT_TRUE(modFileDialog::ShowFileOpen(QStringLiteral("Data|*.dta"), raw).isEmpty());
    EXPECT_EQ(raw, QStringLiteral("/lab/run"));
}

TEST(NameFiltersTest, Table)
{
    // Each case expects "*.*" to become "*", ";"-joined patterns to be joined by spaces, a
    // trailing "|" to be ignored, a description with no pattern to get "(*)", and an empty string
    // to give no filters.
    const std::pair<const char*, QStringList> cases[] = {
        {"Zelvan Analysis Script (*.ZScript)|*.ZScript|All Files (*.*)|*.*",
         {QStringLiteral("Zelvan Analysis Script (*.ZScript)"), QStringLiteral("All Files (*)")}},
        {"Data|*.dta;*.DTA", {QStringLiteral("Data (*.dta *.DTA)")}},
        {"Anything|*", {QStringLiteral("Anything (*)")}},
        {"Data|*.dta|", {QStringLiteral("Data (*.dta)")}},
        {"Only a description", {QStringLiteral("Only a description (*)")}},
        {"", {}},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(CommonDialogService::nameFilters(QLatin1String(filter)), expected) << filter;
}

} // namespace
