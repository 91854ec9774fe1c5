// A user's script that places objects by codes outside 1 to 9, through the program's script host: 0 and 10 alike
// store the code and place nothing, in the window and in the document saved and opened again, and the other
// objects of the page keep their whole places (no foot takes a part of the page from them).
#include "QuarroDocFixture.h"
#include "PageQuadrant.h"
#include "ScriptProject.h"
#include "ZelvanObject.h"
#include "ZelvanPage.h"

#include <QDir>
#include <QMap>

namespace {

// Notes of the user's own at 0 and at 10 on the document's first page, each view put by the script at Top 1234
// and Left 567 first; what the script reads back of each: "placed,Top,Left".
const char* const UserScript =
    "function Place() {\n"
    "  var d = Documents().Item(1);\n"
    "  var page = d.Pages().Item(1);\n"
    "  var got = [];\n"
    "  [0, 10].forEach(function (code) {\n"
    "    var notes = CreateObject('ZelvanQuilletObjects.ZelvanNotes.1');\n"
    "    notes.Tag = 'Mine' + code; notes.Prompt = 'Mine'; notes.Text = 'placed at ' + code;\n"
    "    d.Objects().Add(notes);\n"
    "    var view = CreateObject('ZelvanQuilletObjects.ZelvanNotesView.1');\n"
    "    view.DataSource = notes;\n"
    "    view.Top = 1234; view.Left = 567;\n"
    "    var control = page.AddEx(view, code);\n"
    "    got.push([control !== null, view.Top, view.Left].join(','));\n"
    "  });\n"
    "  return got;\n"
    "}\n";

class PageFootScriptTest : public QuarroDocTest
{
protected:
    // The entry of the page's object that shows the notes of this tag.
    static ZelvanObject* shows(ZelvanPage* page, const QString& tag)
    {
        for (ZelvanObject* entry : page->Objects()->entries())
            if (entry->dataSourceKey() == tag)
                return entry;
        return nullptr;
    }

    // The page has no foot, the user's objects keep their codes and are not the foot, and both controls lie alike
    // (placed by nothing).
    void expectNoFoot(QuarroDoc* doc, ZelvanPage* page)
    {
        ZelvanObject* zero = shows(page, QStringLiteral("Mine0"));
        ZelvanObject* ten = shows(page, QStringLiteral("Mine10"));
        ASSERT_TRUE(zero && ten);
        EXPECT_EQ(zero->quadrant(), 0);
        EXPECT_EQ(ten->quadrant(), 10);
        EXPECT_FALSE(zero->pageFoot() || ten->pageFoot());
        EXPECT_FLOAT_EQ(page->foot(doc->scaleHeight()), 0);
        auto* zeroControl = qobject_cast<QWidget*>(zero->TheControl());
        auto* tenControl = qobject_cast<QWidget*>(ten->TheControl());
        ASSERT_TRUE(zeroControl && tenControl);
        EXPECT_EQ(zeroControl->geometry(), tenControl->geometry());
    }

    // Where each control of the page lies in its window, by its object's key (a control inside a container of its
    // object's own moves with the container).
    static QMap<QString, QRect> places(ZelvanPage* page)
    {
        QMap<QString, QRect> at;
        for (ZelvanObject* entry : page->Objects()->entries())
            if (auto* widget = qobject_cast<QWidget*>(entry->TheControl()))
                at.insert(entry->key(), QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()));
        return at;
    }
};

TEST_F(PageFootScriptTest, AUsersObjectsAtZeroAndAtTenAreStoredAndPlacedNowhere)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    frame().resize(1100, 760);
    frame().show();
    doc->parentWidget()->showMaximized();
    QCoreApplication::processEvents();
    const QMap<QString, QRect> before = places(pages(doc).Item(1));
    ASSERT_EQ(before.size(), 3); // the grid and the two parameter views
    ScriptProject* project = doc->GetTheProject();
    ASSERT_NE(project, nullptr);
    project->addModule(QStringLiteral("Mine"), QString::fromLatin1(UserScript));
    const QStringList got = project->run(QStringLiteral("Mine"), QStringLiteral("Place")).toStringList();
    EXPECT_EQ(got, (QStringList{QStringLiteral("true,1234,567"), QStringLiteral("true,1234,567")}));
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(expectNoFoot(doc, pages(doc).Item(1)));
    QMap<QString, QRect> after = places(pages(doc).Item(1));
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " keeps its whole place";

    frame().resize(1000, 700); // the window's re-layout
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(expectNoFoot(doc, pages(doc).Item(1)));

    const QString folder = frame().m_InitQuarroDir; // a data folder: the saved document's scripts run when opened
    ASSERT_TRUE(QDir().mkpath(folder));
    QuarroDoc* back = saveAndReopen(doc, folder + QStringLiteral("/Placed.ZData"));
    ASSERT_NE(back, nullptr);
    back->parentWidget()->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(expectNoFoot(back, pages(back).Item(1)));
    for (const auto& m : messages)
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
}

} // namespace
