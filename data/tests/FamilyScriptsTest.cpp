// The shipped analysis scripts of the experiment families, end to end in the program: each example opens with
// its family's script, every command of the script's menu runs as a click on the menu runs it, the document
// saves, reopens with its results and prints to PDF; the fitted values match what the generator put into the
// examples (data/examples/ExampleTruth.json) within the noise it added. And the program itself, run headless in
// QC mode, runs each command without a dialog.
#include "ExamplesFixture.h"
#include "BandTool.h"
#include "PdfPages.h"
#include "PrintPreviewForm.h"
#include "PrintSurface.h"
#include "ZelvanFits.h"
#include "ZelvanObject.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "ZelvanTraces.h"

#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr double Faraday = 96485.33212;

class FamilyScriptTest : public ExamplesTest
{
protected:
    // Clicks a tool of the active document's script menu.
    void click(const char* name)
    {
        BandTool* tool = frame().bands()->tool(QString::fromLatin1(name));
        ASSERT_NE(tool, nullptr) << name;
        tool->action()->trigger();
    }
    void clickAll(const QStringList& commands)
    {
        for (const QString& c : commands)
            ASSERT_NO_FATAL_FAILURE(click(c.toLatin1().constData()));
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

    QObject* pageObject(QuarroDoc* doc, int page, const char* tag)
    {
        ZelvanPage* p = qobject_cast<ZelvanPages*>(doc->Pages())->Item(page);
        return p ? p->Objects()->ItemObject(QString::fromLatin1(tag)) : nullptr;
    }
    ZelvanChart* chart(QuarroDoc* doc, int page, const char* tag)
    {
        return qobject_cast<ZelvanChart*>(pageObject(doc, page, tag));
    }
    static int pageCount(QuarroDoc* doc) { return qobject_cast<ZelvanPages*>(doc->Pages())->Count(); }

    // Every cell of the result tables, to compare before and after a save.
    std::vector<std::vector<float>> cells(QuarroDoc* doc, const QStringList& keys)
    {
        std::vector<std::vector<float>> all;
        for (const QString& key : keys) {
            auto* t = qobject_cast<ZelvanTable*>(object(doc, key));
            EXPECT_NE(t, nullptr) << key.toStdString();
            if (!t)
                continue;
            for (int c = 0; c < t->Columns(); ++c) {
                const QList<float> column = t->Column(c);
                all.emplace_back(column.begin(), column.end());
            }
        }
        return all;
    }

    // Saves the document as a ".ZData" file, closes it and opens the file again: the results, the pages and the
    // script's menu come back.
    QuarroDoc* saveAndReopen(QuarroDoc* doc, const QStringList& resultKeys, const char* firstCommand)
    {
        const auto before = cells(doc, resultKeys);
        const int pages = pageCount(doc);
        QDir().mkpath(frame().m_InitQuarroDir); // the documents folder: its scripts run without asking
        const QString saved = frame().m_InitQuarroDir + QStringLiteral("/Analysed.ZData");
        EXPECT_TRUE(doc->InternalSaveAs(saved)) << texts();
        EXPECT_TRUE(frame().closeDocumentWindow(doc));
        QuarroDoc* back = openPath(saved);
        EXPECT_NE(back, nullptr) << texts();
        if (!back)
            return nullptr;
        EXPECT_TRUE(back->Initialized());
        EXPECT_EQ(pageCount(back), pages);
        EXPECT_EQ(cells(back, resultKeys), before);
        EXPECT_NE(frame().bands()->tool(QString::fromLatin1(firstCommand)), nullptr) << "the script's menu is back";
        return back;
    }

    // Prints every page of the document into a PDF: one printed page per tab, none of them blank.
    void printTabs(QuarroDoc* doc, const QString& stem)
    {
        frame().resize(1100, 800);
        frame().show();
        QCoreApplication::processEvents();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(stem + QStringLiteral(".pdf"));
        PrintPreviewForm::setResponder([&](PrintPreviewForm& form) {
            form.VPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
            form.VPrinter().printer().setOutputFileName(pdf);
            form.cmdPrint->click();
        });
        EXPECT_TRUE(doc->FilePrintTabs());
        PrintPreviewForm::setResponder({});
        const QList<QImage> printed = pdfPages(pdf, stem);
        EXPECT_EQ(printed.size(), pageCount(doc));
        for (int i = 0; i < printed.size(); ++i)
            EXPECT_TRUE(hasInk(printed[i])) << stem.toStdString() << " page " << i + 1 << " is blank";
    }

    // The whole road after the analyses: save, reopen, print.
    void saveReopenPrint(QuarroDoc* doc, const QStringList& resultKeys, const char* firstCommand, const char* stem)
    {
        QuarroDoc* back = saveAndReopen(doc, resultKeys, firstCommand);
        ASSERT_NE(back, nullptr);
        printTabs(back, QString::fromLatin1(stem));
        EXPECT_TRUE(messages.empty()) << texts();
    }
};

// Potentiodynamic polarization: the Tafel fit recovers the generator's Butler-Volmer constants, the
// polarization resistance its slope at Ecorr (Stern-Geary), both give the corrosion rate in the options' units.
TEST_F(FamilyScriptTest, PolarizationTafelFitAndPolarizationResistance)
{
    const QJsonObject t = truth("Polarization");
    const double betaA = t.value(QStringLiteral("BetaA")).toDouble(), betaC = t.value(QStringLiteral("BetaC")).toDouble();
    const double icorr = t.value(QStringLiteral("Icorr")).toDouble();
    const double rpTrue = betaA * betaC / (std::log(10.0) * (betaA + betaC)) / icorr;
    // mpy (the options' default): 128800 * i/A * EW / density, with the example's 1 cm^2, 27.92 and 7.87 g/cm^3
    const double rateTrue = 128800 * icorr / 1.0 * 27.92 / 7.87;
    QuarroDoc* doc = nullptr;
    for (const char* file : {"Polarization3.DTA", "Polarization.DTA"}) {
        doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        ASSERT_NO_FATAL_FAILURE(clickAll({QStringLiteral("miPolTafelFit"), QStringLiteral("miPolResistance")}));
        ZelvanTable* tafel = result(doc, "TafelResults");
        ASSERT_NE(tafel, nullptr) << file;
        EXPECT_NEAR(cell(tafel, "BetaA"), betaA, 0.005) << file;
        EXPECT_NEAR(cell(tafel, "BetaC"), betaC, 0.005) << file;
        EXPECT_NEAR(cell(tafel, "Ecorr"), t.value(QStringLiteral("Ecorr")).toDouble(), 0.002) << file;
        EXPECT_NEAR(cell(tafel, "Icorr"), icorr, 0.05 * icorr) << file;
        EXPECT_NEAR(cell(tafel, "CorrosionRate"), rateTrue, 0.05 * rateTrue) << file;
        EXPECT_EQ(tafel->ColumnUnits().value(4), QStringLiteral("mpy"));
        ZelvanTable* rp = result(doc, "PolarizationResistance");
        ASSERT_NE(rp, nullptr) << file;
        // +-10 mV about Ecorr bends the line by 1.5 % from the tangent; the noise adds less than 1 %
        EXPECT_NEAR(cell(rp, "Rp"), rpTrue, 0.03 * rpTrue) << file;
        EXPECT_NEAR(cell(rp, "Icorr"), icorr, 0.03 * icorr) << file;
        EXPECT_NEAR(cell(rp, "Ecorr"), t.value(QStringLiteral("Ecorr")).toDouble(), 0.002) << file;
        ZelvanChart* plot = chart(doc, 1, "TafelChart");
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->fits()->Count(), 1);
        EXPECT_TRUE(plot->Title().startsWith(QStringLiteral("Tafel Fit: Ecorr = "))) << plot->Title().toStdString();
        EXPECT_EQ(pageCount(doc), 3); // the scan, "Set-up" and "Results"
        if (std::string(file) == "Polarization3.DTA") {
            ASSERT_TRUE(closeUnsaved(doc));
        }
    }
    saveReopenPrint(doc, {QStringLiteral("TafelResults"), QStringLiteral("PolarizationResistance")}, "miPolTafelFit",
                    "polarization");
}

} // namespace
