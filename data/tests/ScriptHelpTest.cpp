// The context ids the shipped analysis scripts use. Their menu entries: each example opens in the program with
// every shipped script, and every id a tool carries then finds its topic through the script menu's help file
// and the help index of the staged help folder. The ids a script shows itself are read from its source.
#include "AnalysisRegistration.h"
#include "AppTestFixture.h"
#include "BandHost.h"
#include "BandTool.h"
#include "CircuitFitClasses.h"
#include "HelpWindow.h"
#include "QuarroDoc.h"
#include "TestSupport.h"
#include "ZelvanChart.h"
#include "ZelvanMenu.h"

#include <QDirIterator>
#include <QRegularExpression>

namespace {

class ScriptHelpTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        registerAnalysisClasses();
        registerCircuitFitClasses();
        registerChartClasses();
        const QString stage = TestSupport::stagePath();
        ASSERT_NO_FATAL_FAILURE(stageFiles(stage, {"Databases/ZelvanObjects.mdb", "Databases/AnalysisScripts.mdb",
                                                   "Databases/CustomAnalysisScripts.mdb",
                                                   "Databases/ZelvanVersion3Tags.mdb"}));
        // Every shipped script, whatever the families are.
        for (const QString& name : QDir(stage + QStringLiteral("/Scripts")).entryList({QStringLiteral("*.ZScript")}))
            ASSERT_TRUE(QFile::copy(stage + QStringLiteral("/Scripts/") + name, appData + QStringLiteral("/Scripts/") + name));
        ASSERT_TRUE(startWithDocuments([this](MainFrame& f) -> DocumentWindow* { return new QuarroDoc(f, *shell); }));
    }
};

TEST_F(ScriptHelpTest, EveryContextIdOfAScriptMenuHasATopic)
{
    const QDir examples(TestSupport::sourcePath(QStringLiteral("data/examples")));
    const QStringList files = examples.entryList({QStringLiteral("*.DTA")});
    ASSERT_GE(files.size(), 10);
    for (const QString& name : files) {
        auto* doc = qobject_cast<QuarroDoc*>(frame().InternalOpen(examples.filePath(name), true));
        ASSERT_NE(doc, nullptr) << name.toStdString();
        ASSERT_NE(doc->Menu(), nullptr);
        const QString page = MainFrame::scriptHelpFile(*doc->Menu());
        for (BandTool* tool : frame().bands()->tools())
            if (tool->helpId() != 0) {
                EXPECT_FALSE(HelpWindow::findTopic(page, tool->helpId()).page.isEmpty())
                    << name.toStdString() << ": " << tool->name().toStdString() << " " << tool->helpId();
            }
        frame().closeDocumentWindow(doc);
    }
}

// Topics a script shows itself (`Application.ShowHelp(file, id)` with a number written in the call), found in
// the scripts' source: each id has its topic in the staged help.
TEST(ScriptHelpSourceTest, EveryContextIdAScriptShowsHasATopic)
{
    const QRegularExpression call(QStringLiteral("ShowHelp\\s*\\(\\s*['\"]([^'\"]*)['\"]\\s*,\\s*(\\d+)"));
    QDirIterator it(TestSupport::sourcePath(QStringLiteral("data/scripts")), {QStringLiteral("*.js")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (auto m = call.globalMatch(source); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const QString page = MainFrame::helpFolder() + QLatin1Char('/') + match.captured(1);
            EXPECT_FALSE(HelpWindow::findTopic(page, match.captured(2).toInt()).page.isEmpty())
                << file.fileName().toStdString() << ": " << match.captured(0).toStdString();
        }
    }
}

} // namespace
