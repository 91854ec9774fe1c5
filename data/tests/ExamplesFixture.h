#pragma once
// The program with every shipped database, every shipped analysis script and the example models in its data
// folder, whose documents are windows of the document library; the examples' truth written by
// tools/make_examples.py (data/examples/ExampleTruth.json).
#include "AnalysisRegistration.h"
#include "AppTestFixture.h"
#include "BandHost.h"
#include "BandTool.h"
#include "CircuitFitClasses.h"
#include "QuarroDoc.h"
#include "TestSupport.h"
#include "WindowPlacement.h"
#include "ZelvanChart.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "ZelvanTable.h"

#include <QAction>
#include <QDir>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

inline QJsonObject truth(const char* family)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("data/examples/ExampleTruth.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(family)).toObject();
}

class ExamplesTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        registerAnalysisClasses();
        registerCircuitFitClasses();
        registerChartClasses(); // the shipped scripts place charts
        QDir().mkpath(appData + QStringLiteral("/Models"));
        ASSERT_NO_FATAL_FAILURE(stageFiles(TestSupport::stagePath(),
                                           {"Databases/ZelvanObjects.mdb", "Databases/AnalysisScripts.mdb",
                                            "Databases/CustomAnalysisScripts.mdb", "Databases/ZelvanVersion3Tags.mdb",
                                            "Models/RandlesCpeWarburg.MDL", "Models/SimpleRC.MDL"}));
        ASSERT_NO_FATAL_FAILURE(stageScripts());
        ASSERT_TRUE(startWithDocuments([this](MainFrame& f) { return makeDocument(f); }, commandLine()));
    }

    // The program's command line (none: not a QC run) and its document windows.
    virtual QString commandLine() { return {}; }
    virtual DocumentWindow* makeDocument(MainFrame& f) { return new QuarroDoc(f, *shell); }

    // Every analysis script the build packed.
    void stageScripts()
    {
        const QDir scripts(TestSupport::stagePath(QStringLiteral("Scripts")));
        const QStringList names = scripts.entryList({QStringLiteral("*.ZScript")}, QDir::Files);
        ASSERT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            const QString target = appData + QStringLiteral("/Scripts/") + name;
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(scripts.filePath(name), target)) << name.toStdString();
        }
    }

    static QString example(const QString& name)
    {
        return TestSupport::sourcePath(QStringLiteral("data/examples/") + name);
    }
    QuarroDoc* open(const QString& name)
    {
        return openPath(example(name));
    }
    QuarroDoc* openPath(const QString& path)
    {
        return qobject_cast<QuarroDoc*>(frame().InternalOpen(path, true));
    }
    // Clicks a tool of the active document's script menu.
    void click(const char* name)
    {
        BandTool* tool = frame().bands()->tool(QString::fromLatin1(name));
        ASSERT_NE(tool, nullptr) << name;
        tool->action()->trigger();
    }
    // Closes the document without saving its changes.
    bool closeUnsaved(QuarroDoc* doc)
    {
        answers.push_back(MessageService::No); // "Save changes to ...?"
        const bool closed = frame().closeDocumentWindow(doc);
        answers.clear();
        messages.clear();
        return closed;
    }
    // A table of the document's data file by its name in the file.
    ZelvanTable* table(QuarroDoc* doc, const QString& name)
    {
        auto* objects = qobject_cast<ZelvanObjects*>(doc->Objects());
        return qobject_cast<ZelvanTable*>(objects->ItemObject(doc->TheFileName() + QLatin1Char('!') + name));
    }
    // An object of the document by its whole key (the result tables of the scripts are keyed by their tag).
    QObject* object(QuarroDoc* doc, const QString& key)
    {
        auto* objects = qobject_cast<ZelvanObjects*>(doc->Objects());
        return objects->Exists(key) ? objects->ItemObject(key) : nullptr;
    }
    // A result table of the document by its key.
    ZelvanTable* result(QuarroDoc* doc, const char* key)
    {
        return qobject_cast<ZelvanTable*>(object(doc, QString::fromLatin1(key)));
    }
    // A cell of a result table by its column's tag.
    static double cell(ZelvanTable* t, const char* column, int row = 0)
    {
        const int c = int(t->ColumnTags().indexOf(QString::fromLatin1(column)));
        EXPECT_GE(c, 0) << column;
        return c < 0 ? NAN : double(t->Column(c).value(row, NAN));
    }
    // A chart on a page of the document by its tag.
    ZelvanChart* chart(QuarroDoc* doc, int page, const char* tag)
    {
        ZelvanPage* p = qobject_cast<ZelvanPages*>(doc->Pages())->Item(page);
        return p ? qobject_cast<ZelvanChart*>(p->Objects()->ItemObject(QString::fromLatin1(tag))) : nullptr;
    }
    std::string texts() const
    {
        std::string all;
        for (const auto& m : messages)
            all += m.title.toStdString() + ": " + m.text.toStdString() + "\n";
        return all;
    }

    // With ORVALIS_SCREENSHOT_DIR set (tools/screenshots.sh), a picture of the program showing each page of the
    // document in turn: <dir>/<stem>-<page number>.png.
    void screenshots(QuarroDoc* doc, const QString& stem)
    {
        const QString dir = qEnvironmentVariable("ORVALIS_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        // The program's first place on a 1280 x 900 screen; the document fills the work area.
        frame().setGeometry(WindowPlacement::place(std::nullopt, {QRect(0, 0, 1280, 900)}));
        frame().show();
        doc->showMaximized();
        QCoreApplication::processEvents();
        const int selected = doc->selectedTab();
        for (int tab = 1; tab <= doc->tabCount(); ++tab) {
            doc->selectTab(tab);
            QCoreApplication::processEvents();
            EXPECT_TRUE(frame().grab().save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(stem).arg(tab))));
        }
        doc->selectTab(selected);
    }

    // Runs the procedure of this script with the table bound as "Curve", in the program's script host.
    QVariant runScript(const QString& source, ZelvanTable* curve, const QString& procedure, const QVariantList& args)
    {
        ScriptProject* p = shell->host().addProject(QStringLiteral("ExampleCheck"));
        p->addModule(QStringLiteral("Main"), source);
        p->addHostItem(QStringLiteral("Curve"), curve);
        const QVariant result = p->run(QStringLiteral("Main"), procedure, args);
        shell->host().engine()->collectGarbage();
        shell->host().releaseDroppedObjects();
        return result;
    }
};
