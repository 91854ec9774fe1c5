// How many objects a document may place on its pages: up to the bound a page of them places, saves, opens and
// prints; beyond it placing is refused, and a document that places more is refused at once when it is opened,
// with its reason. Documents opened through ".." save over themselves; a document held elsewhere is in use; a
// damaged container says why it cannot be read.
#include "QuarroDocFixture.h"

#include "AutomationError.h"
#include "ClassRegistry.h"
#include "CompoundFile.h"
#include "Documents.h"
#include "ZelvanObject.h"
#include "ZelvanPage.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

namespace {

class DocumentBoundsTest : public QuarroDocTest
{
protected:
    // A view of the example's title label, as the analysis scripts place parameter views.
    QObject* labelView(QuarroDoc* doc)
    {
        QObject* label = objects(doc).ItemObject(QStringLiteral("TITLE"));
        EXPECT_NE(label, nullptr);
        QObject* view = ClassRegistry::instance().create(QStringLiteral("ZelvanQuilletObjects.ZelvanLabelView.1"));
        view->setParent(doc); // the test's: the page refers to it
        view->setProperty("DataSource", QVariant::fromValue(label));
        return view;
    }

    QString folder()
    {
        const QString f = frame().m_InitQuarroDir;
        QDir().mkpath(f);
        return f;
    }

    // Entries of a page that need no control to be written: derived ones, made anew from their class on reading.
    static void addStoredEntries(ZelvanPage& page, int count, const QString& prefix)
    {
        for (int i = 0; i < count; ++i) {
            auto* entry = new ZelvanObject;
            entry->setKey(prefix + QString::number(i));
            entry->setObjectType(QStringLiteral("ZelvanQuilletObjects.ZelvanLabelView.1"));
            entry->setDerived(true);
            entry->setSuperId(QStringLiteral("ZelvanQuilletObjects.ZelvanLabelView.1"));
            ASSERT_TRUE(page.Objects()->AddWrapper(entry));
        }
    }
};

TEST_F(DocumentBoundsTest, APageOfObjectsUpToTheBoundPlacesSavesOpensAndPrints)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ZelvanPage* page = pages(doc).Add(QStringLiteral("Labels"), QStringLiteral("Labels"), static_cast<DocumentWindow*>(doc)->QuarroDoc());
    ASSERT_NE(page, nullptr);
    for (int i = page->Objects()->Count(); i < ZelvanPage::MaxObjectsPerPage; ++i)
        ASSERT_NE(page->Add(labelView(doc), true, 100, 100 + 20 * (i % 200), false), nullptr) << i;
    // One more is refused with its reason, and nothing of it stays.
    try {
        page->Add(labelView(doc), true, 100, 100, false);
        ADD_FAILURE() << "a page beyond its bound";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.description(), ZelvanPage::pageFullText(ZelvanPage::MaxObjectsPerPage + 1));
    }
    EXPECT_EQ(page->Objects()->Count(), ZelvanPage::MaxObjectsPerPage);

    const QString saved = folder() + QStringLiteral("/Labels.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(saved)) << (messages.empty() ? "" : messages.back().text.toStdString());
    ASSERT_TRUE(frame().closeDocumentWindow(doc));
    messages.clear();
    QuarroDoc* back = open(saved);
    ASSERT_NE(back, nullptr) << (messages.empty() ? "" : messages.back().text.toStdString());
    ZelvanPage* labels = pages(back).Item(QStringLiteral("Labels"));
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->Objects()->Count(), ZelvanPage::MaxObjectsPerPage);
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    EXPECT_TRUE(back->PrintTabsToPdf(pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// Documents that place more than a page or a document may hold (made by writing their entries directly) are
// refused before any of their controls is made.
TEST_F(DocumentBoundsTest, ADocumentBeyondTheBoundIsRefusedAtOnceWithItsReason)
{
    const struct
    {
        const char* name;
        int pagesOfLabels;
        int perPage;
        QString reason;
    } cases[] = {
        {"OnePage", 1, 32767, QStringLiteral(" places 32767 objects. ") + ZelvanPage::pageFullText(32767)},
        {"ManyPages", 5, 500, QStringLiteral("The document could not be read: its pages place more than 2048 objects. ")},
    };
    for (const auto& c : cases) {
        QuarroDoc* doc = open(example);
        ASSERT_NE(doc, nullptr);
        for (int p = 0; p < c.pagesOfLabels; ++p) {
            ZelvanPage* page = pages(doc).Add(QStringLiteral("Labels%1").arg(p), QStringLiteral("Labels"), static_cast<DocumentWindow*>(doc)->QuarroDoc());
            ASSERT_NE(page, nullptr);
            addStoredEntries(*page, c.perPage, QStringLiteral("L%1_").arg(p));
        }
        const QString saved = folder() + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".ZData");
        ASSERT_TRUE(doc->InternalSaveAs(saved)) << c.name;
        ASSERT_TRUE(frame().closeDocumentWindow(doc));
        messages.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(open(saved), nullptr) << c.name;
        // Refused at once: well under a second in a release build on an idle machine (printed below). The bound only
        // catches the unbounded read, which took minutes: far above a sanitizer build's refusal on a busy machine.
        const qint64 elapsed = clock.elapsed();
        std::printf("[ refused ] %s: %lld ms\n", c.name, elapsed);
        EXPECT_LT(elapsed, 120000) << c.name;
        ASSERT_FALSE(messages.empty()) << c.name;
        EXPECT_TRUE(messages.back().text.startsWith(QStringLiteral("The document could not be read: ")) &&
                    messages.back().text.contains(c.reason))
            << c.name << ": " << messages.back().text.toStdString();
        EXPECT_EQ(messages.back().title, saved);
        EXPECT_EQ(shell->documents().size(), 0) << c.name;
    }
}

TEST_F(DocumentBoundsTest, ADocumentOpenedThroughDotDotSavesOverItself)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const QString saved = folder() + QStringLiteral("/Round.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(saved));
    ASSERT_TRUE(frame().closeDocumentWindow(doc));
    const QString dotted = folder() + QStringLiteral("/../") + QFileInfo(folder()).fileName() + QStringLiteral("/Round.ZData");
    QuarroDoc* back = open(dotted);
    ASSERT_NE(back, nullptr) << (messages.empty() ? "" : messages.back().text.toStdString());
    back->setDirty(true);
    messages.clear();
    // The batch run's save names the file without the "..": the same file all the same.
    EXPECT_TRUE(back->InternalSaveAs(saved)) << (messages.empty() ? "" : messages.back().text.toStdString());
    EXPECT_TRUE(back->InternalSaveAs(dotted)) << (messages.empty() ? "" : messages.back().text.toStdString());
    EXPECT_TRUE(messages.empty());
    // Opened again through either path, the open window is found.
    EXPECT_EQ(frame().InternalOpen(saved, true), static_cast<DocumentWindow*>(back));
}

TEST_F(DocumentBoundsTest, AHeldOrDamagedDocumentSaysWhy)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const QString saved = folder() + QStringLiteral("/Held.ZData");
    ASSERT_TRUE(doc->InternalSaveAs(saved));
    ASSERT_TRUE(frame().closeDocumentWindow(doc));

    // Held by another program.
    {
        auto other = CompoundFile::open(saved, CompoundFile::Access::Exclusive);
        messages.clear();
        EXPECT_EQ(open(saved), nullptr);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().text, QStringLiteral("This file is already in use by another process. Make sure it is "
                                                       "closed in all other programs, including the Trellium."));
    }
    // Damaged: a table of its own added to the container.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(saved).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE extra(x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    messages.clear();
    EXPECT_EQ(open(saved), nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, QStringLiteral("The document could not be read: \"%1\" is damaged: its tables are not "
                                                   "those of a compound file.").arg(saved));
    EXPECT_EQ(messages.back().title, saved);
}

} // namespace
