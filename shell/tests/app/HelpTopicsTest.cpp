// Help topics by context id: the help index of the help folder names the page of each id, and every id the
// main window's menus carry finds its topic in the pages the build stages.
#include "AppTestFixture.h"
#include "BandHost.h"
#include "BandTool.h"
#include "HelpWindow.h"

#include <QTemporaryDir>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(HelpIndexTest, TheIndexNamesThePageOfATopicAndThePageAskedForIsTheFallback)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("Main.html")), "<h1 id=\"context-0\">Main</h1><h2 id=\"context-10\">Ten</h2>");
    writeFile(dir.filePath(QStringLiteral("Tafel.html")), "<h2 id=\"context-2101\">Tafel</h2><a name=\"context-2102\"></a>");
    writeFile(dir.filePath(QStringLiteral("HelpIndex.txt")),
              "# comment 2104 Tafel.html\n\n2101 Tafel.html\n  2102\tTafel.html  \n2103 Tafel.html\n"
              "2105 ../Main.html\n2106 /etc/passwd\n10 Missing.html\n");
    const QString main = dir.filePath(QStringLiteral("Main.chm"));
    const struct
    {
        qint32 id;
        const char* page; // empty: no topic
        const char* anchor;
    } cases[] = {
        {2101, "Tafel.html", "context-2101"},
        {2102, "Tafel.html", "context-2102"}, // an anchor name, blanks and a Tab around the fields
        {2103, "", ""},                       // listed, but the page has no such topic
        {2104, "", ""},                       // in a comment only
        {2105, "", ""},                       // a page outside the folder is not taken
        {2106, "", ""},
        {10, "Main.html", "context-10"},      // the indexed page is missing: the page asked for holds it
        {0, "Main.html", ""},                 // the top of the page asked for
        {11, "", ""},
    };
    for (const auto& c : cases) {
        const HelpWindow::Topic topic = HelpWindow::findTopic(main, c.id);
        EXPECT_EQ(QFileInfo(topic.page).fileName(), QLatin1String(c.page)) << c.id;
        EXPECT_EQ(topic.anchor, QLatin1String(c.anchor)) << c.id;
    }
    EXPECT_EQ(HelpWindow::readIndex(dir.path()).keys(), QList<qint32>({10, 2101, 2102, 2103}));
}

// The staged help: every id of the index has its topic on the page the index names, and the index lists every
// id a tool of the main window carries (that each of those shows its topic: MainFrameTest).
TEST_F(AppTest, EveryContextIdOfTheIndexHasItsTopicAndTheIndexListsTheMainWindowsIds)
{
    ASSERT_TRUE(start());
    const QString page = MainFrame::helpFolder() + QStringLiteral("/ZelvanAnalysisHelp.html");
    const QMap<qint32, QString> index = HelpWindow::readIndex(MainFrame::helpFolder());
    ASSERT_FALSE(index.isEmpty());
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const HelpWindow::Topic topic = HelpWindow::findTopic(page, it.key());
        EXPECT_EQ(QFileInfo(topic.page).fileName(), it.value()) << it.key();
    }
    int ids = 0;
    for (BandTool* tool : frame().bands()->tools()) {
        if (tool->helpId() == 0)
            continue;
        ++ids;
        EXPECT_TRUE(index.contains(tool->helpId())) << tool->name().toStdString() << " " << tool->helpId();
    }
    EXPECT_GE(ids, 20);
}

} // namespace
