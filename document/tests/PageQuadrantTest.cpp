#include "PageQuadrant.h"
#include "FakeDocumentHost.h"
#include "TestPageObjects.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"

#include <gtest/gtest.h>

namespace {

struct QuadrantCase
{
    const char* name;
    int quadrant;
    QuadrantRect split50; // 9000 × 6120 twips, both splits 0.5
    QuadrantRect resized; // 12000 × 8000 twips, column split 0.5, row split 0.3
};

// Worked out by hand from the page frame: margins 100, right end sw - 380, bottom sh - 696, 50 twips free
// on each side of the split lines.
const QuadrantCase Quadrants[] = {
    {"QUAD1", QUAD1, {100, 100, 2910, 4350}, {100, 100, 2250, 5850}},
    {"QUAD2", QUAD2, {100, 4550, 2910, 4070}, {100, 6050, 2250, 5570}},
    {"QUAD3", QUAD3, {3110, 100, 2314, 4350}, {2450, 100, 4854, 5850}},
    {"QUAD4", QUAD4, {3110, 4550, 2314, 4070}, {2450, 6050, 4854, 5570}},
    {"QUAD12", QUAD12, {100, 100, 2910, 8520}, {100, 100, 2250, 11520}},
    {"QUAD13", QUAD13, {100, 100, 5324, 4425}, {100, 100, 7204, 5925}},
    {"QUAD24", QUAD24, {100, 4600, 5324, 4070}, {100, 6100, 7204, 5570}},
    {"QUAD34", QUAD34, {3110, 100, 2314, 8520}, {2450, 100, 4854, 11520}},
    {"QUADALL", QUADALL, {100, 100, 5324, 8520}, {100, 100, 7204, 11520}},
};

void expectRect(const QuadrantRect& actual, const QuadrantRect& expected)
{
    EXPECT_FLOAT_EQ(actual.top, expected.top);
    EXPECT_FLOAT_EQ(actual.left, expected.left);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
}

// The control's place in pixels at the control's resolution.
QRect pixels(const QuadrantRect& r, double dpi)
{
    return QRect(twipsToPixels(r.left, dpi), twipsToPixels(r.top, dpi), twipsToPixels(r.width, dpi),
                 twipsToPixels(r.height, dpi));
}

class QuadrantTest : public testing::TestWithParam<QuadrantCase>
{};

TEST_P(QuadrantTest, GeometryBeforeAndAfterAResizeAndASplitChange)
{
    const QuadrantCase& c = GetParam();
    expectRect(*quadrantGeometry(c.quadrant, 9000, 6120, 0.5f, 0.5f), c.split50);
    expectRect(*quadrantGeometry(c.quadrant, 12000, 8000, 0.5f, 0.3f), c.resized);
}

TEST_P(QuadrantTest, PlacedControlFollowsTheWindowAndTheSplit)
{
    registerTestControl();
    const QuadrantCase& c = GetParam();
    FakeDocumentHost host;
    ZelvanPages pages;
    pages.SetOwner(&host);
    ZelvanPage* page = pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
    TestPageObject object;
    object.tag = QStringLiteral("G");
    auto* control = qobject_cast<QWidget*>(page->AddEx(&object, c.quadrant));
    ASSERT_NE(control, nullptr);
    EXPECT_FLOAT_EQ(object.top, c.split50.top);
    EXPECT_FLOAT_EQ(object.width, c.split50.width);
    EXPECT_EQ(control->geometry(), pixels(c.split50, control->logicalDpiX()));

    page->setQuadrantVerticalPercentage(0.3);
    pages.layOut(12000, 8000);
    EXPECT_EQ(control->geometry(), pixels(c.resized, control->logicalDpiX()));
}

INSTANTIATE_TEST_SUITE_P(Quadrants, QuadrantTest, testing::ValuesIn(Quadrants),
                         [](const testing::TestParamInfo<QuadrantCase>& info) { return std::string(info.param.name); });

TEST(Quadrant, LowerRowNeverOverlapsTheUpperRow)
{
    for (float v : {0.1f, 0.3f, 0.5f, 0.9f}) {
        const QuadrantRect upper = *quadrantGeometry(QUAD12, 9000, 6120, 0.5f, v);
        const QuadrantRect lower = *quadrantGeometry(QUAD34, 9000, 6120, 0.5f, v);
        EXPECT_GE(lower.top, upper.top + upper.height) << v;
        expectRect(lower, {quadrantGeometry(QUAD3, 9000, 6120, 0.5f, v)->top, 100,
                           quadrantGeometry(QUAD3, 9000, 6120, 0.5f, v)->height, 8520});
    }
}

// Any code but 1 to 9 has no place, on a page with a foot or without one: 10 (where the page's foot was once
// placed by its code) as much as 0.
TEST(Quadrant, CodesOutsideOneToNineHaveNoPlace)
{
    for (int code : {0, 10, -1, 11, 0x7fffffff})
        for (float foot : {0.0f, 1300.0f}) {
            EXPECT_FALSE(quadrantGeometry(code, 9000, 6120, 0.5f, 0.5f, foot)) << code << " " << foot;
        }
}

// A page of the fake window with an object in its lower row (QUAD34).
class PageWithALowerRow : public testing::Test
{
protected:
    void SetUp() override
    {
        registerTestControl();
        pages.SetOwner(&host);
        page = pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
        lower.tag = QStringLiteral("G");
        grid = qobject_cast<QWidget*>(page->AddEx(&lower, QUAD34));
        ASSERT_NE(grid, nullptr);
    }
    FakeDocumentHost host;
    ZelvanPages pages;
    ZelvanPage* page = nullptr;
    TestPageObject lower;
    QWidget* grid = nullptr;
};

// AddEx with a code outside 1 to 9 stores the code in the object's entry and sets no geometry on the object or on
// its control; the page gets no foot from it, and an object beside it keeps its place.
TEST_F(PageWithALowerRow, AnObjectPlacedByACodeOutsideOneToNineGetsNoGeometry)
{
    const QRect lowerRow = grid->geometry();
    for (int code : {0, 10, -1, 11}) {
        SCOPED_TRACE(code);
        TestPageObject object;
        object.tag = QStringLiteral("X%1").arg(code);
        auto* control = qobject_cast<QWidget*>(page->AddEx(&object, code));
        ASSERT_NE(control, nullptr);
        const QRect made = control->geometry();
        ZelvanObject* entry = page->Objects()->entries().last();
        EXPECT_EQ(entry->quadrant(), code);
        EXPECT_FALSE(entry->pageFoot());
        EXPECT_FLOAT_EQ(object.top, -1);
        EXPECT_FLOAT_EQ(object.left, -1);
        EXPECT_FLOAT_EQ(object.height, -1);
        EXPECT_FLOAT_EQ(object.width, -1);
        EXPECT_FLOAT_EQ(page->foot(host.sh), 0);
        pages.layOut(host.sw, host.sh);
        EXPECT_EQ(control->geometry(), made);
        EXPECT_EQ(grid->geometry(), lowerRow);
    }
}

// Worked out by hand: the foot of a 6120-twip window is 1300 high (a fifth, 1224, is less than the least), across
// the page's width from sh - 696 - 1300 = 4124; the nine places lie as in a window 1300 + 100 twips shorter, the
// lower row and the whole page ending 100 twips above the foot.
TEST(Quadrant, TheFootLiesAcrossThePageBelowEveryOtherPlace)
{
    EXPECT_FLOAT_EQ(footHeight(6120), 1300);
    EXPECT_FLOAT_EQ(footHeight(10000), 2000);
    EXPECT_FLOAT_EQ(footHeight(20000), 2600);
    const float foot = footHeight(6120);
    expectRect(footGeometry(9000, 6120, foot), {4124, 100, 1300, 8520});
    expectRect(*quadrantGeometry(QUAD1, 9000, 6120, 0.5f, 0.5f, foot), {100, 100, 2210, 4350});
    expectRect(*quadrantGeometry(QUAD34, 9000, 6120, 0.5f, 0.5f, foot), {2410, 100, 1614, 8520});
    expectRect(*quadrantGeometry(QUADALL, 9000, 6120, 0.5f, 0.5f, foot), {100, 100, 3924, 8520});
}

// The page's notices placed as its foot lay the page out again, and every object of the page then lies above them.
TEST_F(PageWithALowerRow, APageWithAFootLaysItsOtherObjectsAboveIt)
{
    TestPageObject notes;
    notes.tag = QStringLiteral("N");
    EXPECT_FLOAT_EQ(page->foot(host.sh), 0);
    const int before = host.relayouts;
    auto* foot = qobject_cast<QWidget*>(page->PlaceNotices(&notes));
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(host.relayouts, before + 1);
    EXPECT_TRUE(page->Objects()->entries().last()->pageFoot());
    EXPECT_FLOAT_EQ(page->foot(host.sh), footHeight(host.sh));
    const QuadrantRect footRect = footGeometry(host.sw, host.sh, footHeight(host.sh));
    EXPECT_FLOAT_EQ(notes.top, footRect.top);
    EXPECT_FLOAT_EQ(notes.height, footRect.height);
    pages.layOut(host.sw, host.sh);
    const double dpi = grid->logicalDpiX();
    EXPECT_EQ(foot->geometry(), pixels(footRect, dpi));
    EXPECT_EQ(grid->geometry(), pixels(*quadrantGeometry(QUAD34, host.sw, host.sh, 0.5f, 0.5f, footHeight(host.sh)), dpi));
    EXPECT_LT(grid->geometry().bottom(), foot->geometry().top());
}

TEST(Quadrant, SplitFractionsOutsideZeroToOneBecomeAHalf)
{
    EXPECT_FLOAT_EQ(validSplitFraction(1.5), 0.5f);
    EXPECT_FLOAT_EQ(validSplitFraction(-0.1), 0.5f);
    EXPECT_FLOAT_EQ(validSplitFraction(std::nan("")), 0.5f);
    EXPECT_FLOAT_EQ(validSplitFraction(0.0), 0.0f);
    EXPECT_FLOAT_EQ(validSplitFraction(1.0), 1.0f);
    EXPECT_FLOAT_EQ(quadrantGeometry(QUAD1, 9000, 6120, 0.0f, 0.5f)->width, -150.0f);
}

TEST(Quadrant, TwipsToPixels)
{
    EXPECT_EQ(twipsToPixels(1440, 96), 96);
    EXPECT_EQ(twipsToPixels(100, 96), 7); // 6.67 rounds to 7
    EXPECT_EQ(twipsToPixels(-150, 96), -10);
    EXPECT_DOUBLE_EQ(pixelsToTwips(96, 96), 1440.0);
}

} // namespace
