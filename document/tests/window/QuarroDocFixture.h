#pragma once
#include "AppTestFixture.h"
#include "QuarroDoc.h"
#include "TestSupport.h"
#include "ZelvanObjects.h"
#include "ZelvanPages.h"

#include <functional>

#ifdef ORVALIS_CHART_MODEL
#include "ZelvanChart.h"
#endif

// The program with the shipped databases, the shipped analysis script and the example data file, whose main
// window makes document windows of this library.
class QuarroDocTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
#ifdef ORVALIS_CHART_MODEL
        registerChartClasses(); // the shipped script places charts
#endif
        ASSERT_NO_FATAL_FAILURE(stageFiles(TestSupport::stagePath(),
                                           {"Databases/ZelvanObjects.mdb", "Databases/AnalysisScripts.mdb",
                                            "Databases/CustomAnalysisScripts.mdb", "Scripts/Polarization.ZScript"}));
        example = documents + QStringLiteral("/Polarization.DTA");
        ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA")), example));
    }

    // Starts the program, whose documents are windows of this library, with that command line.
    bool startWithDocuments(const QString& commandLine = {})
    {
        return AppTest::startWithDocuments(
            [this](MainFrame& f) -> DocumentWindow* {
                auto* doc = new QuarroDoc(f, *shell);
                if (onCreate)
                    onCreate(doc);
                return doc;
            },
            commandLine);
    }

    QuarroDoc* open(const QString& path)
    {
        if (!shell) {
            EXPECT_TRUE(startWithDocuments());
        }
        return qobject_cast<QuarroDoc*>(frame().InternalOpen(path, true));
    }

    // Saves the document (marked changed) as path, closes it and opens the saved file; no message may show.
    QuarroDoc* saveAndReopen(QuarroDoc* doc, const QString& path)
    {
        doc->setDirty(true);
        if (!doc->InternalSaveAs(path)) {
            ADD_FAILURE() << (messages.empty() ? "" : messages.back().text.toStdString());
            return nullptr;
        }
        if (!frame().closeDocumentWindow(doc)) {
            ADD_FAILURE() << "the saved document did not close";
            return nullptr;
        }
        messages.clear();
        QuarroDoc* back = open(path);
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
        return back;
    }

    ZelvanPages& pages(QuarroDoc* doc) { return *qobject_cast<ZelvanPages*>(doc->Pages()); }
    ZelvanObjects& objects(QuarroDoc* doc) { return *qobject_cast<ZelvanObjects*>(doc->Objects()); }

    QString example;
    // Runs on every document window the program makes, before it opens anything.
    std::function<void(QuarroDoc*)> onCreate;
};
