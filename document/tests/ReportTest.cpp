/*
 * Tests ZelvanReport's page layouts, frmPrint's picture fitting, the refusals of Add, and whole
 * print jobs. A report is built by CreatePage, which returns the new page's number, and then by
 * Add, which fills one region of a page. PrintIt, called directly or late-bound through
 * MemberCall, renders every page through report.printer(). ReportPrintTest points that printer at
 * a PDF in a temporary directory, so pdfPages can turn each page into an image and hasInk can
 * check it.
 */
#include "AutomationError.h"
#include "MemberCall.h"
#include "OptionsPrinting.h"
#include "PdfPages.h"
#include "PrintingPageObject.h"
#include "PrintSurface.h"
#include "ZelvanReport.h"
#include "frmPrint.h"
#include "frmReport.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ReportLayout, RegionsAndLinesOfEachLayout)
{
    // With left 1440, top 1440, right 10800 and bottom 14400, the columns split at 1440 + 9360 / 2
    // = 6120 and the rows at 1440 + 12960 / 3 = 5760 and 10080. The regions therefore run row by
    // row, two to a row.
    const ZelvanReport::Geometry six = ZelvanReport::layoutGeometry(ZelvanReport::grSix, 1440, 1440, 10800, 14400);
    ASSERT_EQ(six.regions.size(), 6);
    EXPECT_EQ(six.regions[5], QRectF(QPointF(6120, 10080), QPointF(10800, 14400)));
    EXPECT_EQ(six.regions[0], QRectF(QPointF(1440, 1440), QPointF(6120, 5760)));
    EXPECT_EQ(six.lines[2], QLineF(6120, 1440, 6120, 14400));
    // 7 / 3 rounds to 2 and 3.5 to the even 4.
    const ZelvanReport::Geometry two = ZelvanReport::layoutGeometry(ZelvanReport::grTwo, 0, 0, 10, 7);
    EXPECT_EQ(two.lines[0], QLineF(0, 4, 10, 4));
    EXPECT_EQ(ZelvanReport::layoutGeometry(ZelvanReport::grFive, 0, 0, 10, 7).regions[1],
              QRectF(QPointF(0, 2), QPointF(5, 4)));
    // Layouts 1 to 6 give that many regions; 0 and 7 give none.
    const int counts[] = {0, 1, 2, 3, 4, 5, 6, 0};
    for (int layout = 0; layout <= 7; ++layout)
        EXPECT_EQ(ZelvanReport::layoutGeometry(layout, 0, 0, 100, 100).regions.size(), counts[layout]) << layout;
}

TEST(TabPrintLayout, PicturesFillTheWidthOrTheHeightOfThePrintableArea)
{
    // At aspect 2, a width of 10000 needs a height of 5000, which fits in 7000, so the width is
    // filled; at aspect 1 it would need 10000, so the height of 7000 bounds both sides.
    EXPECT_EQ(frmPrint::fitPicture(2.0, 10000, 7000), QSizeF(10000, 5000));
    EXPECT_EQ(frmPrint::fitPicture(1.0, 10000, 7000), QSizeF(7000, 7000));
    // Only a width greater than the height gives 1; a square gives 0.
    EXPECT_EQ(frmPrint::orientationFor(QSize(800, 600)), 1);
    EXPECT_EQ(frmPrint::orientationFor(QSize(600, 800)), 0);
    EXPECT_EQ(frmPrint::orientationFor(QSize(600, 600)), 0);
}

TEST(ReportAdd, RefusalsAndErrors)
{
    ZelvanReport report;
    EXPECT_EQ(report.CreatePage(ZelvanReport::grFour), 1);
    // Layout 7 is accepted and becomes page 2, although it has no regions.
    EXPECT_EQ(report.CreatePage(7), 2);
    // Quadrant 5 of a four-region page, pages 3 and 0, and the empty kind are refused by returning
    // false.
    EXPECT_FALSE(report.Add(1, 5, ZelvanReport::grText, QStringLiteral("x")));
    EXPECT_TRUE(report.Add(1, 4, ZelvanReport::grText, QStringLiteral("x")));
    EXPECT_FALSE(report.Add(3, 1, ZelvanReport::grText, QStringLiteral("x")));
    EXPECT_FALSE(report.Add(0, 1, ZelvanReport::grText, QStringLiteral("x")));
    EXPECT_FALSE(report.Add(1, 2, ZelvanReport::grEmpty, QStringLiteral("x")));
    // Quadrant 0, and quadrant 7 on the layout-7 page, are not refused with false: each throws
    // AutomationError number 9.
    for (const auto& [page, quadrant] : {std::pair{1, 0}, std::pair{2, 7}}) {
        try {
            report.Add(page, quadrant, ZelvanReport::grText, QStringLiteral("x"));
            ADD_FAILURE() << "no error for quadrant " << quadrant;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
    // Late-bound, as scripts call it: a value that is not an object is refused.
    const MemberCall::Result result =
        MemberCall::call(&report, QStringLiteral("Add"), {1, 1, int(ZelvanReport::grObject), QStringLiteral("text")});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error.number(), 424);
}

class ReportPrintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        options.setFontName(QStringLiteral("DejaVu Sans"));
        options.setFontSize(11);
        report.setPrintingOptions(&options);
        // The printer writes into the temporary directory, which goes away with the fixture.
        pdf = dir.filePath(QStringLiteral("report.pdf"));
        report.printer().printer().setOutputFormat(QPrinter::PdfFormat);
        report.printer().printer().setOutputFileName(pdf);
    }
    QTemporaryDir dir;
    OptionsPrinting options;
    ZelvanReport report;
    QString pdf;
};

TEST_F(ReportPrintTest, ASixRegionReportPrintsEveryPageWithItsRegions)
{
    PrintingPageObject chart;
    report.setHeader(QStringLiteral("Orvalis report"));
    report.setFooter(QStringLiteral("page footer"));
    ASSERT_EQ(report.CreatePage(ZelvanReport::grSix), 1);
    // Odd quadrants get text and even ones the chart, so page 1 gives the chart three regions and
    // page 2 gives it a fourth.
    for (int q = 1; q <= 6; ++q)
        ASSERT_TRUE(q % 2 ? report.Add(1, q, ZelvanReport::grText, QStringLiteral("Region %1 of six").arg(q))
                          : report.Add(1, q, ZelvanReport::grObject, QVariant::fromValue<QObject*>(&chart)));
    report.CreatePage(ZelvanReport::grThree);
    report.Add(2, 1, ZelvanReport::grText, QStringLiteral("Second page, top half"));
    report.Add(2, 3, ZelvanReport::grObject, QVariant::fromValue<QObject*>(&chart));
    report.CreatePage(ZelvanReport::grOne);
    // A number is accepted as the value of a text region.
    report.Add(3, 1, ZelvanReport::grText, 42);

    MemberCall::Result result = MemberCall::call(&report, QStringLiteral("PrintIt"), {int(ZelvanReport::roPortrait), false});
    ASSERT_TRUE(result.ok()) << result.error.description().toStdString();
    EXPECT_EQ(report.printer().pageCount(), 3);
    // The object regions in device units: twips over the surface's twips per unit.
    const QRect area = report.printer().printableArea();
    const auto g = ZelvanReport::layoutGeometry(ZelvanReport::grSix, area.left(), area.top(), area.right(), area.bottom());
    const double hs = report.printer().twipsPerDeviceUnitX();
    ASSERT_EQ(chart.rects.size(), 4);
    // Quadrant 2, regions[1], is the chart's first rect; quadrant 6, regions[5], is its third.
    EXPECT_EQ(chart.rects[0].left(), qRound(g.regions[1].left() / hs));
    EXPECT_EQ(chart.rects[2].right(), qRound(g.regions[5].right() / hs));

    const QList<QImage> pages = pdfPages(pdf, QStringLiteral("report"));
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(hasInk(pages[i])) << "page " << i + 1 << " is blank";
}

TEST_F(ReportPrintTest, AFailingPageObjectAbortsThePrintJob)
{
    PrintingPageObject chart;
    chart.fails = true;
    report.CreatePage(ZelvanReport::grTwo);
    report.Add(1, 1, ZelvanReport::grText, QStringLiteral("text"));
    report.Add(1, 2, ZelvanReport::grObject, QVariant::fromValue<QObject*>(&chart));
    // The object's failure ends the job with no page counted and no PDF file written.
    const MemberCall::Result result = MemberCall::call(&report, QStringLiteral("PrintIt"), {0, false});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error.description(), QStringLiteral("The chart control failed."));
    EXPECT_FALSE(report.printer().isComplete());
    EXPECT_EQ(report.printer().pageCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(ReportPrintTest, ThePreviewPrintsTheChosenRange)
{
    for (int i = 1; i <= 3; ++i) {
        report.CreatePage(ZelvanReport::grOne);
        report.Add(i, 1, ZelvanReport::grText, QStringLiteral("Page %1").arg(i));
    }
    report.printer().printer().setPrintRange(QPrinter::PageRange);
    // Pages 2 to 99 of a three-page report print pages 2 and 3; the end past the last page is cut
    // off.
    report.printer().printer().setFromTo(2, 99);
    int shown = 0;
    // The responder presses the preview's print button in place of a user; it is reset afterwards
    // so later tests do not use it.
    PrintPreviewForm::setResponder([&](PrintPreviewForm& form) {
        ++shown;
        form.cmdPrint->click();
    });
    report.PrintIt(ZelvanReport::roLandscape, true);
    PrintPreviewForm::setResponder(nullptr);
    EXPECT_EQ(shown, 1);
    // roLandscape gives orientation 1, so the first PDF page is wider than it is tall.
    EXPECT_EQ(report.printer().orientation(), 1);
    const QList<QImage> pages = pdfPages(pdf, QStringLiteral("range"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_GT(pages[0].width(), pages[0].height());
}

} // namespace
