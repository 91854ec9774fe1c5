/*
 * Drives the view widgets with the Qt test tools. A ViewGallery holds one data object per kind,
 * reachable by kind name, with an editable or read-only view of it. Standalone views are bound to
 * objects with setDataSource. Controls are reached by numeric id through ZelvanView::control;
 * textOf reads whichever widget type an id names, and typeAndLeave types text and then sends a
 * focus-out, after which the view has committed the edit. Tests set the default QLocale because
 * views read and format numbers with it.
 */
#include "AutomationError.h"
#include "ClassRegistry.h"
#include "QuilletClasses.h"
#include "ViewGallery.h"
#include "ZelvanAeSelect.h"
#include "ZelvanNotes.h"
#include "ZelvanPoten.h"
#include "ZelvanQuant.h"
#include "ZelvanQuantView.h"
#include "ZelvanTwoParam.h"
#include "ZelvanVarUnits.h"
#include "ZelvanView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// qobject_cast gives null when the created class is not a T, so callers must check the result or
// use a name that matches T.
template <typename T>
std::unique_ptr<T> make(const char* name)
{
    registerQuilletClasses();
    QObject* object = ClassRegistry::instance().create(QStringLiteral("ZelvanQuilletObjects.%1.1").arg(QLatin1String(name)));
    return std::unique_ptr<T>(qobject_cast<T*>(object));
}

QString textOf(ZelvanView* view, int id)
{
    // Controls are tried from the most specific type: line edit, plain text edit, label, then any
    // button. A missing or different control yields a marker text naming the id, so the comparison
    // fails visibly instead of crashing.
    QWidget* control = view->control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* notes = qobject_cast<QPlainTextEdit*>(control))
        return notes->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    return QStringLiteral("<no control %1>").arg(id);
}

// The id must name a button, because static_cast does no checking.
bool checked(ZelvanView* view, int id) { return static_cast<QAbstractButton*>(view->control(id))->isChecked(); }

// Types into an edit of a shown view and moves the focus away from it.
void typeAndLeave(ZelvanView* view, int id, const QString& text)
{
    QWidget* edit = view->control(id);
    // Focus is given first so that the edit later receives a matching focus-out. selectAll makes
    // the typed keys replace the old text.
    edit->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->selectAll();
        QTest::keyClicks(line, text);
    } else {
        // Any control that is not a line edit is taken to be a plain text edit and filled in a
        // single call.
        static_cast<QPlainTextEdit*>(edit)->setPlainText(text);
    }
    // The focus-out is sent directly, so the commit happens even when the window is not active.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &leave);
}

class ViewGalleryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh gallery, shown on screen, so no objects or views are shared
        // between tests.
        gallery = std::make_unique<ViewGallery>();
        gallery->show();
    }

    std::unique_ptr<ViewGallery> gallery;
};

// One expected display: the data kind, a control id in its view, and the text that control must
// show.
struct Shown
{
    const char* kind;
    int control;
    const char* text;
};

TEST_F(ViewGalleryTest, EveryViewShowsItsObject)
{
    EXPECT_EQ(ViewGallery::kinds().size(), 14);
    // Ids are shared between kinds: 203 is the prompt label of Poten and AeSelect, and 206 is
    // Label's text but one of TwoParam's values. An id only has meaning together with its kind.
    const Shown cases[] = {
        {"ZelvanPoten", 202, "-0.5"},          {"ZelvanPoten", 203, "Initial &E (V)"},
        {"ZelvanQuant", 204, "1.5"},           {"ZelvanIQuant", 205, "3"},
        {"ZelvanLabel", 206, "Polarization Resistance"},
        {"ZelvanStatic", 215, "Working electrode: Pt disk, 5 mm"},
        {"ZelvanSelector", 214, "2"},          {"ZelvanToggle", 208, "&On"},
        {"ZelvanOneParam", 209, "60"},         {"ZelvanOneParam", 210, "Hz"},
        {"ZelvanTwoParam", 211, "0.1"},        {"ZelvanTwoParam", 206, "2500"},
        {"ZelvanTwoParam", 212, "mA"},         {"ZelvanTwoParam", 213, "mV"},
        {"ZelvanMltParam", 221, "Time"},       {"ZelvanMltParam", 219, "12.500000"},
        {"ZelvanMltParam", 222, "s"},          {"ZelvanDropdown", 223, "REF600 #12345"},
        {"ZelvanVarUnits", 224, "5.000000"},   {"ZelvanVarUnits", 225, "mV/s"},
        {"ZelvanAeSelect", 226, "S&ync"},      {"ZelvanAeSelect", 203, "C&hannels"},
    };
    // The default-constructed QLocale holds the current default. It is restored after the C locale
    // has fixed the point as separator for these expected numbers.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    // The editable and the read-only view of each kind must show the same texts.
    for (bool readOnly : {false, true}) {
        for (const Shown& c : cases) {
            ZelvanView* view = gallery->view(QString::fromLatin1(c.kind), readOnly);
            ASSERT_TRUE(view) << c.kind;
            EXPECT_EQ(textOf(view, c.control), QString::fromUtf8(c.text)) << c.kind << " " << c.control;
        }
    }
    QLocale::setDefault(saved);
    ZelvanView* poten = gallery->view(QStringLiteral("ZelvanPoten"));
    // 216 and 217 are the Poten's two choices. 217 being checked reflects Reference being true, as
    // the Poten choice test below shows.
    EXPECT_TRUE(checked(poten, 217));
    EXPECT_FALSE(checked(poten, 216));
    ZelvanView* select = gallery->view(QStringLiteral("ZelvanAeSelect"));
    // Boxes 227 to 234 show mask bits 0 to 7. Only bits 0 and 2 are checked, as a mask of 0x105
    // gives in the AeSelect test below.
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(checked(select, 227 + n), n == 0 || n == 2) << n;
    EXPECT_TRUE(checked(select, 226));
    // ProgID reports the registered name of the view class, not of its data kind.
    EXPECT_EQ(gallery->view(QStringLiteral("ZelvanNotes"))->property("ProgID").toString(),
              QStringLiteral("ZelvanQuilletObjects.ZelvanNotesView.1"));
}

TEST_F(ViewGalleryTest, TypingIntoANumericViewAndLeavingItUpdatesTheObject)
{
    QLocale::setDefault(QLocale::c());
    ZelvanView* view = gallery->view(QStringLiteral("ZelvanQuant"));
    ZelvanView* twin = gallery->view(QStringLiteral("ZelvanQuant"), true);
    // The typed value has more digits than General form keeps. The edit is rewritten to 1.23457,
    // the object holds that rounded float, and the read-only twin view of the same object follows.
    typeAndLeave(view, 204, QStringLiteral("1.23456789"));
    EXPECT_EQ(textOf(view, 204), QStringLiteral("1.23457"));
    EXPECT_FLOAT_EQ(gallery->object(QStringLiteral("ZelvanQuant"))->property("Value").toFloat(), 1.23457f);
    EXPECT_EQ(textOf(twin, 204), QStringLiteral("1.23457"));

    // The MltParam value edit uses Fixed form, so a typed 2 is redisplayed as 2.000000.
    typeAndLeave(gallery->view(QStringLiteral("ZelvanMltParam")), 219, QStringLiteral("2"));
    EXPECT_EQ(textOf(gallery->view(QStringLiteral("ZelvanMltParam")), 219), QStringLiteral("2.000000"));

    // An integer kind clamps 99999999999 to the qint32 maximum rather than rejecting it.
    typeAndLeave(gallery->view(QStringLiteral("ZelvanIQuant")), 205, QStringLiteral("99999999999"));
    EXPECT_EQ(gallery->object(QStringLiteral("ZelvanIQuant"))->property("Value").toInt(), 2147483647);
}

TEST_F(ViewGalleryTest, NumbersAreTypedAndShownInTheUsersLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ZelvanView* view = gallery->view(QStringLiteral("ZelvanTwoParam"));
    // Under German, both 0,25 and 1.5 are accepted, and each is redisplayed with the comma.
    typeAndLeave(view, 211, QStringLiteral("0,25"));
    EXPECT_EQ(textOf(view, 211), QStringLiteral("0,25"));
    typeAndLeave(view, 206, QStringLiteral("1.5"));
    EXPECT_EQ(textOf(view, 206), QStringLiteral("1,5"));
    auto* object = qobject_cast<ZelvanTwoParam*>(gallery->object(QStringLiteral("ZelvanTwoParam")));
    EXPECT_FLOAT_EQ(object->value1(), 0.25f);
    EXPECT_FLOAT_EQ(object->value2(), 1.5f);
    // The default locale is process-wide, so it is set back to C for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(ViewGalleryTest, TextsAreCommittedWhole)
{
    // The 3000- and 1500-character texts check that a commit passes the whole text, with no length
    // cap.
    const QString longNotes = QString(3000, QLatin1Char('n'));
    typeAndLeave(gallery->view(QStringLiteral("ZelvanNotes")), 207, longNotes);
    EXPECT_EQ(gallery->object(QStringLiteral("ZelvanNotes"))->property("Text").toString(), longNotes);
    ZelvanView* label = gallery->view(QStringLiteral("ZelvanLabel"));
    const QString longLabel = QString(1500, QLatin1Char('l'));
    typeAndLeave(label, 206, longLabel);
    EXPECT_EQ(gallery->object(QStringLiteral("ZelvanLabel"))->property("Text").toString(), longLabel);
}

TEST_F(ViewGalleryTest, ObjectChangesReachTheViews)
{
    QLocale::setDefault(QLocale::c());
    gallery->object(QStringLiteral("ZelvanQuant"))->setProperty("Value", 2.5f);
    EXPECT_EQ(textOf(gallery->view(QStringLiteral("ZelvanQuant")), 204), QStringLiteral("2.5"));
    // A put on the object reaches the bound view at once. 1e30 is beyond General form's plain
    // range and shows as 1E+030. MltParam's Fixed form falls back to General form for 1e15.
    gallery->object(QStringLiteral("ZelvanQuant"))->setProperty("Value", 1e30f);
    EXPECT_EQ(textOf(gallery->view(QStringLiteral("ZelvanQuant")), 204), QStringLiteral("1E+030"));
    gallery->object(QStringLiteral("ZelvanMltParam"))->setProperty("Value", 1e15f);
    EXPECT_EQ(textOf(gallery->view(QStringLiteral("ZelvanMltParam")), 219), QStringLiteral("1E+015"));
    gallery->object(QStringLiteral("ZelvanStatic"))->setProperty("Text", QStringLiteral("new"));
    EXPECT_EQ(textOf(gallery->view(QStringLiteral("ZelvanStatic"), true), 215), QStringLiteral("new"));
    gallery->object(QStringLiteral("ZelvanMltParam"))->setProperty("SelectionString", QStringLiteral("ms"));
    EXPECT_EQ(textOf(gallery->view(QStringLiteral("ZelvanMltParam")), 222), QStringLiteral("ms"));

    // The prompt shown is the one read at binding.
    gallery->object(QStringLiteral("ZelvanQuant"))->setPrompt(QStringLiteral("Changed"));
    EXPECT_EQ(textOf(gallery->view(QStringLiteral("ZelvanQuant")), 203), QStringLiteral("Sample &Area (cm²)"));
}

TEST_F(ViewGalleryTest, DisablingShowsTheValuesReadOnly)
{
    for (const QString& kind : ViewGallery::kinds()) {
        ZelvanView* view = gallery->view(kind);
        // ZelvanStatic is skipped because its view has no Enabled property. Every other view
        // starts enabled in the gallery and is disabled by a put of false.
        if (kind == QLatin1String("ZelvanStatic"))
            continue;
        EXPECT_TRUE(view->isEnabled()) << qPrintable(kind);
        view->setProperty("Enabled", false);
        EXPECT_FALSE(view->isEnabled()) << qPrintable(kind);
        EXPECT_FALSE(view->property("Enabled").toBool());
    }
    ZelvanView* quant = gallery->view(QStringLiteral("ZelvanQuant"));
    EXPECT_TRUE(quant->readOnlyLook());
    // A disabled Quant view takes the read-only look. The value edit's disabled base is
    // transparent, and its disabled text, like the label's, takes the label's active text colour,
    // so values are not greyed out.
    const QColor labelColour = quant->control(203)->palette().color(QPalette::Active, QPalette::WindowText);
    const QPalette look = quant->control(204)->palette();
    EXPECT_EQ(look.color(QPalette::Disabled, QPalette::Base).alpha(), 0);
    EXPECT_EQ(look.color(QPalette::Disabled, QPalette::Text), labelColour);
    EXPECT_EQ(quant->control(203)->palette().color(QPalette::Disabled, QPalette::WindowText), labelColour);

    quant->setProperty("Enabled", true);
    EXPECT_FALSE(quant->readOnlyLook());
    // Enabling the view again restores an opaque base for the edit.
    EXPECT_NE(quant->control(204)->palette().color(QPalette::Active, QPalette::Base).alpha(), 0);
    // The AeSelect view was also disabled by the loop above, but it does not take the read-only
    // look.
    EXPECT_FALSE(gallery->view(QStringLiteral("ZelvanAeSelect"))->readOnlyLook());
}

// A script's put of Enabled follows the Boolean rule of the tables: only True (-1) enables.
TEST_F(ViewGalleryTest, EnabledTakesOnlyTrueAsTrue)
{
    ZelvanView* view = gallery->view(QStringLiteral("ZelvanQuant"));
    // A number counts as true only at -1, whether int or double: 1 and 2 are false. A Boolean put
    // behaves as expected.
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(false), false}, {QVariant(true), true},  {QVariant(0), false},    {QVariant(1), false},
        {QVariant(-1), true},     {QVariant(1.0), false},  {QVariant(-1.0), true},  {QVariant(2), false},
    };
    for (const auto& [put, enabled] : cases) {
        view->setProperty("Enabled", !enabled ? true : false); // start from the other state
        view->setProperty("Enabled", put);
        EXPECT_EQ(view->isEnabled(), enabled) << put.toString().toStdString();
        EXPECT_EQ(view->property("Enabled").toBool(), enabled) << put.toString().toStdString();
    }
}

TEST_F(ViewGalleryTest, WritesAPictureWhenAskedTo)
{
    // The test is skipped unless the environment variable names an output file. adjustSize lets
    // the gallery take its preferred size before the grab.
    const QString path = qEnvironmentVariable("ORVALIS_GALLERY_PNG");
    if (path.isEmpty())
        GTEST_SKIP() << "set ORVALIS_GALLERY_PNG to a file name to write the gallery's picture";
    gallery->adjustSize();
    EXPECT_TRUE(gallery->grab().save(path, "PNG"));
}

TEST(View, ShowsItsObjectWhetherBoundBeforeOrAfterItIsShown)
{
    QLocale::setDefault(QLocale::c());
    auto quant = make<ZelvanQuant>("ZelvanQuant");
    quant->setValue(2.5f);
    auto before = make<ZelvanView>("ZelvanQuantView");
    before->setDataSource(quant.get());
    before->show();
    // Binding before and after show must both fill the controls. A change made while the view is
    // hidden appears once the view is shown again.
    EXPECT_EQ(textOf(before.get(), 204), QStringLiteral("2.5"));
    auto after = make<ZelvanView>("ZelvanQuantView");
    after->show();
    after->setDataSource(quant.get());
    EXPECT_EQ(textOf(after.get(), 204), QStringLiteral("2.5"));
    after->hide();
    quant->setValue(3.5f);
    after->show();
    EXPECT_EQ(textOf(after.get(), 204), QStringLiteral("3.5"));
    EXPECT_EQ(after->dataSource(), quant.get());
}

TEST(View, BindingToNothingShowsZeroAndAnEmptyPrompt)
{
    auto quant = make<ZelvanQuant>("ZelvanQuant");
    quant->setValue(2.5f);
    auto view = make<ZelvanView>("ZelvanQuantView");
    view->setDataSource(quant.get());
    view->setDataSource(nullptr);
    // Unbinding with nullptr resets the value edit to 0 and clears the prompt. Later changes to
    // the old object no longer reach the view.
    EXPECT_EQ(textOf(view.get(), 204), QStringLiteral("0"));
    EXPECT_EQ(textOf(view.get(), 203), QString());
    quant->setValue(7);
    EXPECT_EQ(textOf(view.get(), 204), QStringLiteral("0"));
}

TEST(View, RebindingLeavesTheFirstObjectBehind)
{
    QLocale::setDefault(QLocale::c());
    auto a = make<ZelvanQuant>("ZelvanQuant");
    auto b = make<ZelvanQuant>("ZelvanQuant");
    auto view = make<ZelvanView>("ZelvanQuantView");
    view->setDataSource(a.get());
    view->setDataSource(b.get());
    a->setValue(1);
    // Only the latest binding is followed: a's change leaves the view at 0, while b's change
    // shows.
    EXPECT_EQ(textOf(view.get(), 204), QStringLiteral("0"));
    b->setValue(2);
    EXPECT_EQ(textOf(view.get(), 204), QStringLiteral("2"));
}

TEST(View, AnObjectOfAnotherKindIsRefused)
{
    auto quant = make<ZelvanQuant>("ZelvanQuant");
    auto poten = make<ZelvanPoten>("ZelvanPoten");
    auto view = make<ZelvanView>("ZelvanQuantView");
    view->setDataSource(quant.get());
    // An object of the wrong kind is refused with an AutomationError and the existing binding is
    // kept. OnDeleted with an object that is not the bound one is refused in the same way.
    EXPECT_THROW(view->setDataSource(poten.get()), AutomationError);
    EXPECT_EQ(view->dataSource(), quant.get());
    EXPECT_THROW(static_cast<ZelvanQuantView*>(view.get())->OnDeleted(poten.get()), AutomationError);
    EXPECT_EQ(view->dataSource(), quant.get());
}

TEST(View, ADeletedObjectClearsTheBinding)
{
    for (const char* name : {"ZelvanQuantView", "ZelvanPotenView", "ZelvanNotesView"}) {
        const QString viewName = QString::fromLatin1(name);
        // The data kind is the view name without its View suffix, for example ZelvanQuantView
        // becomes ZelvanQuant.
        auto object = make<ZelvanDataObject>(viewName.chopped(4).toLatin1().constData());
        object->setProperty(viewName.startsWith(QLatin1String("ZelvanNotes")) ? "Text" : "Value",
                            viewName.startsWith(QLatin1String("ZelvanNotes")) ? QVariant(QStringLiteral("x")) : QVariant(4.0f));
        auto view = make<ZelvanView>(name);
        view->setDataSource(object.get());
        object.reset();
        EXPECT_EQ(view->dataSource(), nullptr) << name;
        // The value control is 207 for Notes, 202 for Poten and 204 for Quant. After unbinding,
        // Notes shows empty text and the numeric views show 0.
        const int valueControl = viewName.startsWith(QLatin1String("ZelvanNotes")) ? 207
                                 : viewName.startsWith(QLatin1String("ZelvanPoten")) ? 202 : 204;
        EXPECT_EQ(textOf(view.get(), valueControl), viewName.startsWith(QLatin1String("ZelvanNotes")) ? QString() : QStringLiteral("0"));
        typeAndLeave(view.get(), valueControl, QStringLiteral("5")); // nothing to commit to, and no crash
    }
}

TEST(View, PotenChoiceFollowsAndSetsReference)
{
    auto poten = make<ZelvanPoten>("ZelvanPoten");
    poten->setReference(true);
    auto view = make<ZelvanView>("ZelvanPotenView");
    view->setDataSource(poten.get());
    view->show();
    EXPECT_TRUE(checked(view.get(), 217));
    // Clicking choice 216 clears Reference and moves the check from 217 to 216.
    QTest::mouseClick(view->control(216), Qt::LeftButton);
    EXPECT_FALSE(poten->reference());
    EXPECT_TRUE(checked(view.get(), 216));
    EXPECT_FALSE(checked(view.get(), 217));
}

TEST(View, SwitchesDisableTheirDependents)
{
    auto two = make<ZelvanTwoParam>("ZelvanTwoParam");
    two->setCheck(true);
    auto view = make<ZelvanView>("ZelvanTwoParamView");
    // New views start disabled, as the last test shows, so this one is enabled before its controls
    // are checked and clicked.
    view->setProperty("Enabled", true);
    view->setDataSource(two.get());
    view->show();
    two->setCheck(false);
    // With Check false, the switch reads &Off and disables the value, label and unit controls, but
    // not the prompt 203. A click on the switch sets Check and enables them again.
    EXPECT_EQ(textOf(view.get(), 208), QStringLiteral("&Off"));
    for (int id : {211, 206, 212, 213})
        EXPECT_FALSE(view->control(id)->isEnabled()) << id;
    EXPECT_TRUE(view->control(203)->isEnabled());
    QTest::mouseClick(view->control(208), Qt::LeftButton);
    EXPECT_TRUE(two->check());
    EXPECT_EQ(textOf(view.get(), 208), QStringLiteral("&On"));
    for (int id : {211, 206, 212, 213})
        EXPECT_TRUE(view->control(id)->isEnabled()) << id;
}

TEST(View, AeSelectBoxesShowAndSetTheMask)
{
    auto select = make<ZelvanAeSelect>("ZelvanAeSelect");
    // 0x105 has bits 0, 2 and 8 set. Only the low eight bits have boxes, so 227 and 229 show as
    // checked.
    select->setValue(0x105);
    select->setShowToggle(false);
    auto view = make<ZelvanView>("ZelvanAeSelectView");
    view->setProperty("Enabled", true);
    view->setDataSource(select.get());
    view->show();
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(checked(view.get(), 227 + n), n == 0 || n == 2) << n;
    EXPECT_TRUE(view->control(226)->isHidden());
    QTest::mouseClick(view->control(228), Qt::LeftButton);
    // Clicking 228 adds bit 1. The value becomes 7, that is bits 0 to 2 only, with nothing above
    // the eighth bit left.
    EXPECT_EQ(select->value(), 7);
    select->setShowToggle(true);
    select->setTogglePrompt(QStringLiteral("Sync"));
    EXPECT_FALSE(view->control(226)->isHidden());
    EXPECT_EQ(textOf(view.get(), 226), QStringLiteral("Sync"));
}

TEST(View, VarUnitsKeepsTheSIValueInStep)
{
    auto units = make<ZelvanVarUnits>("ZelvanVarUnits");
    units->setSIValue(0.001f);
    units->setMultiplier(0.001f);
    units->setValue(2.0f);
    auto view = make<ZelvanView>("ZelvanVarUnitsView");
    view->setDataSource(units.get());
    // Once the object is bound to a view, SIValue equals Multiplier times Value, computed in
    // double and stored as float. A later put of Value 3 brings it in step again.
    EXPECT_EQ(units->siValue(), float(double(0.001f) * 2.0));
    units->setValue(3.0f);
    EXPECT_EQ(units->siValue(), float(double(0.001f) * 3.0));
}

TEST(View, ViewPromptTextsAreStoredAndShown)
{
    auto view = make<ZelvanView>("ZelvanOneParamView");
    // ValuePrompt starts null rather than empty. Prompt and ValuePrompt puts on the view show in
    // controls 203 and 210. The Poten view has no Prompt property at all.
    EXPECT_TRUE(view->property("ValuePrompt").toString().isNull());
    view->setProperty("Prompt", QStringLiteral("Filter"));
    view->setProperty("ValuePrompt", QStringLiteral("Hz"));
    EXPECT_EQ(view->property("ValuePrompt").toString(), QStringLiteral("Hz"));
    EXPECT_EQ(textOf(view.get(), 203), QStringLiteral("Filter"));
    EXPECT_EQ(textOf(view.get(), 210), QStringLiteral("Hz"));
    EXPECT_EQ(make<ZelvanView>("ZelvanPotenView")->metaObject()->indexOfProperty("Prompt"), -1);
    // The "&" of a prompt marks the access key of the first value control.
    auto poten = make<ZelvanPoten>("ZelvanPoten");
    poten->setPrompt(QStringLiteral("Initial &E"));
    auto potenView = make<ZelvanView>("ZelvanPotenView");
    potenView->setDataSource(poten.get());
    EXPECT_EQ(static_cast<QLabel*>(potenView->control(203))->buddy(), potenView->control(202));
}

TEST(View, NewViewsStartUnboundWithTheirTemplateState)
{
    auto one = make<ZelvanView>("ZelvanOneParamView");
    EXPECT_EQ(one->dataSource(), nullptr);
    // A new view is unbound and disabled, with Enabled and AutoScale false. Its prompt label shows
    // & followed by the data kind's name.
    EXPECT_FALSE(one->property("Enabled").toBool());
    EXPECT_FALSE(one->property("AutoScale").toBool());
    EXPECT_FALSE(one->isEnabled());
    EXPECT_EQ(textOf(one.get(), 203), QStringLiteral("&ZelvanOneParam"));
    auto staticView = make<ZelvanView>("ZelvanStaticView");
    EXPECT_FALSE(staticView->isEnabled());
    // No child of a static view takes focus.
    for (QWidget* child : staticView->findChildren<QWidget*>())
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus);
    // The size hints are the template sizes in pixels: 488 by 24 for Quant and 488 by 247 for
    // Notes.
    EXPECT_EQ(make<ZelvanView>("ZelvanQuantView")->sizeHint(), QSize(488, 24));
    EXPECT_EQ(make<ZelvanView>("ZelvanNotesView")->sizeHint(), QSize(488, 247));
}

} // namespace

// A notes view placed larger than its template (a quadrant of a page, the page's foot) fills its place with its
// edit, and the edit wraps a long line at its width: a notice is read whole without scrolling sideways.
TEST(View, NotesFillTheirPlaceAndWrapALongLine)
{
    auto notes = make<ZelvanNotes>("ZelvanNotes");
    auto view = make<ZelvanView>("ZelvanNotesView");
    // make gives null when the created object is not of the requested type, so both pointers are
    // checked before use.
    ASSERT_TRUE(notes && view);
    QString line = QStringLiteral("Icorr and the Tafel slopes are uncertain:");
    while (line.size() < 600)
        line += QStringLiteral(" the anodic branch bends off its Tafel line");
    notes->setProperty("Text", line);
    view->setDataSource(notes.get());
    // The view is much wider than the 488-pixel template, so the edit must stretch to fill it.
    view->resize(900, 160);
    view->show();
    // processEvents lets the layout and line wrapping run before the geometry is read.
    QCoreApplication::processEvents();
    auto* edit = qobject_cast<QPlainTextEdit*>(view->control(207));
    ASSERT_NE(edit, nullptr);
    // Reaching within 4 pixels of the right and bottom edges counts as filling the view, which
    // leaves room for a frame.
    EXPECT_GE(edit->geometry().right(), view->width() - 4);
    EXPECT_GE(edit->geometry().bottom(), view->height() - 4);
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(edit->horizontalScrollBar()->isVisible());
    EXPECT_GT(edit->document()->documentLayout()->documentSize().height(), 1) << "more than one line";
    EXPECT_EQ(textOf(view.get(), 207), line);
}
