/*
 * Drives the options dialog through its named child widgets, as a user would, against a temporary
 * settings store. SetUp points the documents and program-data folders at temp folders, and records
 * each message box in messages while answering Ok. It then loads the options and builds frmOptions
 * on them. TearDown destroys the dialog before clearing the responders and folders. The tests
 * cover what the dialog shows first, what Apply, OK and Cancel write, checks run when a field is
 * left, folder browsing, and partial failure on save.
 */
#include "CommonDialogService.h"
#include "MessageService.h"
#include "OptionsChart.h"
#include "OptionsGeneral.h"
#include "OptionsGrid.h"
#include "OptionsPrinting.h"
#include "OptionsUnits.h"
#include "ShellFolders.h"
#include "TempStore.h"
#include "ZelvanOptions.h"
#include "frmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <memory>

namespace {

class OptionsDialogTest : public TempStore
{
protected:
    // The folders are created first, so that the default raw-data path under docs and the scripts
    // path under app are real folders. The dialog's checks refuse paths it cannot reach.
    void SetUp() override
    {
        TempStore::SetUp();
        QDir(m_dir.path()).mkpath(QStringLiteral("docs/My Zelvan Data"));
        QDir(m_dir.path()).mkpath(QStringLiteral("raw"));
        QDir(m_dir.path()).mkpath(QStringLiteral("app/Scripts"));
        ShellFolders::setCommonDocuments(m_dir.filePath(QStringLiteral("docs")));
        ShellFolders::setProgramData(m_dir.filePath(QStringLiteral("app")));
        messages.clear();
        // Messages never block: each one is recorded and answered with Ok, so a test can check its
        // text, title and icon afterwards.
        MessageService::setResponder([this](const MessageService::Message& m) {
            messages.push_back(m);
            return int(MessageService::Ok);
        });
        // Options are loaded before the dialog is built, because the dialog shows their values
        // when it is constructed, as the test that builds a second dialog after changing the
        // options relies on.
        options.LoadAll();
        dialog = std::make_unique<frmOptions>(options);
    }
    void TearDown() override
    {
        dialog.reset();
        MessageService::setResponder({});
        CommonDialogService::setResponder({});
        ShellFolders::setCommonDocuments({});
        ShellFolders::setProgramData({});
        TempStore::TearDown();
    }

    // Finds a widget by object name. A wrong name is reported through EXPECT_NE without ending the
    // test.
    template <typename T>
    T* control(const char* name) const
    {
        T* w = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    void click(const char* name) const { control<QPushButton>(name)->click(); }
    // Leaves a field as the user does by moving to the next one.
    void leave(const char* name, const QString& text) const
    {
        QLineEdit* e = edit(name);
        e->setText(text);
        // The checks run when a field loses focus, so a synthetic FocusOut with the Tab reason
        // triggers them without the window being shown or focused.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &out);
    }
    // Reads a stored value as its raw text; check boxes, for example, are stored as "1" or "0".
    QString stored(const char* key) const { return rawValue(QLatin1String(key)).toString(); }
    // The first installed font family, or an empty string if there is none; each test that needs a
    // font asserts that it got one.
    static QString someFont()
    {
        const QStringList families = QFontDatabase::families();
        return families.isEmpty() ? QString() : families.first();
    }

    ZelvanOptions options;
    std::unique_ptr<frmOptions> dialog;
    // Every message the dialog raised since the last clear, in order.
    std::vector<MessageService::Message> messages;
};

TEST_F(OptionsDialogTest, ShowsTheOptions)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Zelvan Orvalis Options"));
    EXPECT_EQ(edit("pthRaw")->text(), options.General()->PathRawData());
    EXPECT_EQ(edit("pthScripts")->text(), m_dir.filePath(QStringLiteral("app/Scripts")));
    EXPECT_EQ(control<QComboBox>("lstPalette")->currentText(), QStringLiteral("Default"));
    // The palette list holds seven entries, with Default selected. With the first corrosion-rate
    // preset, the custom units field is disabled, and the anodic convention is selected.
    EXPECT_EQ(control<QComboBox>("lstPalette")->count(), 7);
    EXPECT_TRUE(control<QCheckBox>("chkLegend")->isChecked());
    EXPECT_EQ(edit("txtMaxIntervals")->text(), QStringLiteral("5"));
    EXPECT_EQ(control<QFrame>("pictSelectRegionColor")->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(edit("txtReportFontName")->text(), QStringLiteral("Courier New"));
    EXPECT_EQ(edit("txtGridFontSize")->text(), QStringLiteral("8"));
    EXPECT_EQ(control<QComboBox>("cmboCRName")->currentIndex(), 0);
    EXPECT_EQ(edit("txtCRCustomUnits")->text(), QStringLiteral("mpy"));
    EXPECT_FALSE(edit("txtCRCustomUnits")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>("optAnodic")->isChecked());
}

TEST_F(OptionsDialogTest, ApplyWritesAllFiveGroups)
{
    const QString font = someFont();
    ASSERT_FALSE(font.isEmpty());
    // Picker dialogs are answered here without a window: the colour picker returns (1, 2, 3), and
    // the font picker returns the first installed family at size 14, italic.
    CommonDialogService::setResponder([&](const CommonDialogService::Request& r) {
        CommonDialogService::Answer a;
        a.accepted = true;
        if (r.kind == CommonDialogService::Kind::Colour)
            a.colour = QColor(1, 2, 3);
        if (r.kind == CommonDialogService::Kind::Font) {
            a.font = QFont(font, 14);
            a.font.setItalic(true);
        }
        return a;
    });
    // Counts initialFoldersApplied; Apply should emit it once with the new raw-data folder and the
    // data folder.
    QSignalSpy folders(dialog.get(), &frmOptions::initialFoldersApplied);
    dialog->show();

    leave("pthRaw", m_dir.filePath(QStringLiteral("raw")));
    control<QCheckBox>("chkAllowUndo")->setChecked(true);
    control<QComboBox>("lstPalette")->setCurrentText(QStringLiteral("Fall"));
    control<QCheckBox>("chkZeroLine")->setChecked(true);
    control<QCheckBox>("chkLegend")->setChecked(false);
    click("cmdSelectCurveColor");
    leave("txtMaxIntervals", QStringLiteral("7"));
    leave("txtReportFontName", font);
    leave("txtReportFontSize", QStringLiteral("11"));
    click("tglReportFontBold");
    click("cmdGridFontModify");
    control<QComboBox>("cmboCRName")->setCurrentIndex(1);
    control<QRadioButton>("optCathodic")->setChecked(true);
    click("cmdApply");

    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dialog->isVisible()); // Apply does not close
    EXPECT_EQ(stored("Paths/RawDataDir"), m_dir.filePath(QStringLiteral("raw")));
    EXPECT_EQ(stored("General/AllowUndo"), QStringLiteral("1"));
    EXPECT_EQ(stored("Chart/Palette"), QStringLiteral("Fall"));
    EXPECT_EQ(stored("Chart/ZeroLine"), QStringLiteral("1"));
    EXPECT_EQ(stored("Chart/Legend"), QStringLiteral("0"));
    // The colour is stored with red in the low byte: 1 + 2*256 + 3*65536 = 197121, which is
    // 0x030201.
    EXPECT_EQ(stored("Chart/SelectCurveColor"), QString::number(0x030201));
    EXPECT_EQ(stored("Chart/MaxIntervals"), QStringLiteral("7"));
    EXPECT_EQ(stored("Printing/ReportFontName"), font);
    EXPECT_EQ(stored("Printing/ReportFontSize"), QStringLiteral("11"));
    EXPECT_EQ(stored("Printing/ReportFontBold"), QStringLiteral("1"));
    EXPECT_EQ(stored("Grid/GridFontName"), font);
    EXPECT_EQ(stored("Grid/GridFontSize"), QStringLiteral("14"));
    EXPECT_EQ(stored("Grid/GridFontItalic"), QStringLiteral("1"));
    // Preset 1 brings units mmpy and factor 3272; choosing the cathodic convention stores 0.
    EXPECT_EQ(stored("Units/CRUnits"), QStringLiteral("mmpy"));
    EXPECT_EQ(stored("Units/CRFactor"), QStringLiteral("3272"));
    EXPECT_EQ(stored("Units/CRListIndex"), QStringLiteral("1"));
    EXPECT_EQ(stored("Units/CurrentConvention"), QStringLiteral("0"));
    // Values the dialog does not show are saved too.
    EXPECT_EQ(stored("Chart/VsEref"), QStringLiteral("1"));
    EXPECT_EQ(stored("Grid/DisplayDataGrid"), QStringLiteral("0"));
    EXPECT_EQ(stored("Units/TimeUnits"), QStringLiteral("s"));
    // 33 keys: all five groups are written in full, including the values the dialog does not show.
    EXPECT_EQ(allKeys().size(), 33);
    EXPECT_EQ(options.Chart()->Palette(), QStringLiteral("Fall"));
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0][0].toString(), m_dir.filePath(QStringLiteral("raw")));
    EXPECT_EQ(folders[0][1].toString(), options.General()->PathZdata());
}

TEST_F(OptionsDialogTest, CancelWritesNothing)
{
    QSignalSpy folders(dialog.get(), &frmOptions::initialFoldersApplied);
    // setText sends no focus-out, so these edits skip the checks; Cancel must discard them anyway,
    // storing nothing, emitting nothing and leaving the options as loaded.
    edit("pthRaw")->setText(m_dir.filePath(QStringLiteral("raw")));
    control<QComboBox>("lstPalette")->setCurrentText(QStringLiteral("Spring"));
    edit("txtMaxIntervals")->setText(QStringLiteral("3"));
    control<QComboBox>("cmboCRName")->setCurrentIndex(2);
    dialog->show();
    click("cmdCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(storeIsEmpty());
    EXPECT_TRUE(folders.isEmpty());
    EXPECT_EQ(options.Chart()->Palette(), QStringLiteral("Default"));
    EXPECT_EQ(options.Units()->CRListIndex(), 0);
    EXPECT_EQ(options.General()->PathRawData(), m_dir.filePath(QStringLiteral("docs/My Zelvan Data")));
}

TEST_F(OptionsDialogTest, OkAppliesAndCloses)
{
    dialog->show();
    click("cmdOK");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // OK writes the same 33 keys that Apply does, then accepts the dialog.
    EXPECT_EQ(allKeys().size(), 33);
}

TEST_F(OptionsDialogTest, CorrosionRatePresets)
{
    QComboBox* list = control<QComboBox>("cmboCRName");
    list->setCurrentIndex(1);
    EXPECT_EQ(edit("txtCRCustomUnits")->text(), QStringLiteral("mmpy"));
    EXPECT_EQ(edit("txtCRCustomFactor")->text(), QStringLiteral("3272"));
    EXPECT_FALSE(edit("txtCRCustomFactor")->isEnabled());
    // The custom entry, index 3, enables the fields and keeps the last preset's text as a starting
    // point. Preset 2's factor 3272000 is 1000 times that of mmpy.
    list->setCurrentIndex(3);
    EXPECT_TRUE(edit("txtCRCustomUnits")->isEnabled());
    EXPECT_EQ(edit("txtCRCustomUnits")->text(), QStringLiteral("mmpy"));
    EXPECT_EQ(edit("txtCRCustomFactor")->text(), QStringLiteral("3272"));
    list->setCurrentIndex(2);
    EXPECT_EQ(edit("txtCRCustomUnits")->text(), QStringLiteral("\u00B5py"));
    EXPECT_EQ(edit("txtCRCustomFactor")->text(), QStringLiteral("3272000"));
}

TEST_F(OptionsDialogTest, StoredCustomUnitsAndUnknownPaletteAreShown)
{
    // A stored custom preset shows its own units and factor with the fields enabled. A palette
    // name missing from the list is still shown and is saved back unchanged.
    options.Units()->setCRListIndex(3);
    options.Units()->setCRUnits(QStringLiteral("nm/d"));
    options.Units()->setCRFactor(12.5);
    options.Chart()->setPalette(QStringLiteral("Neon"));
    frmOptions d(options);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtCRCustomUnits"))->text(), QStringLiteral("nm/d"));
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtCRCustomFactor"))->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("txtCRCustomFactor"))->isEnabled());
    EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("lstPalette"))->currentText(), QStringLiteral("Neon"));
    d.apply();
    EXPECT_EQ(stored("Chart/Palette"), QStringLiteral("Neon"));
    EXPECT_EQ(stored("Units/CRFactor"), QStringLiteral("12.5"));
}

TEST_F(OptionsDialogTest, MaxIntervalsCheck)
{
    // Values 2 to 9 are accepted, and a leading number followed by text is taken. 1.5 and 2.5 both
    // become 2, halves going to the even number, so 9.5 would become 10 and is refused. A refused
    // entry keeps the typed text and raises one Information message.
    const struct
    {
        const char* typed;
        const char* shown; // nullptr: refused
    } cases[] = {{"9.5", nullptr}, {"1.5", "2"}, {"abc", nullptr}, {"8 apples", "8"}, {"2.5", "2"}, {"1.49", nullptr},
                 {"99999", nullptr}, {" 4", "4"}, {"9", "9"}};
    for (const auto& c : cases) {
        messages.clear();
        leave("txtMaxIntervals", QLatin1String(c.typed));
        if (c.shown) {
            EXPECT_TRUE(messages.empty()) << c.typed;
            EXPECT_EQ(edit("txtMaxIntervals")->text(), QLatin1String(c.shown));
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.typed;
            EXPECT_EQ(messages[0].text, QStringLiteral("Please enter a value between 2 and 9."));
            EXPECT_EQ(messages[0].title, QStringLiteral("Invalid Interval Value..."));
            EXPECT_EQ(messages[0].icon, MessageService::Icon::Information);
            EXPECT_EQ(edit("txtMaxIntervals")->text(), QLatin1String(c.typed));
        }
    }
}

TEST_F(OptionsDialogTest, FontFieldChecks)
{
    // Each bad grid font size reverts to the previous 8, while 12 is kept.
    for (const char* typed : {"0", "abc", "-3", "70000"}) {
        leave("txtGridFontSize", QLatin1String(typed));
        EXPECT_EQ(edit("txtGridFontSize")->text(), QStringLiteral("8")) << typed;
    }
    leave("txtGridFontSize", QStringLiteral("12"));
    EXPECT_EQ(edit("txtGridFontSize")->text(), QStringLiteral("12"));

    const QString font = someFont();
    ASSERT_FALSE(font.isEmpty());
    // The name is changed only in letter case, so it is not taken: the field returns to Courier
    // New, and only the exact family name is accepted.
    leave("txtReportFontName", font.toUpper() == font ? font.toLower() : font.toUpper());
    EXPECT_EQ(edit("txtReportFontName")->text(), QStringLiteral("Courier New"));
    leave("txtReportFontName", font);
    EXPECT_EQ(edit("txtReportFontName")->text(), font);
}

TEST_F(OptionsDialogTest, UnreachablePathIsRefused)
{
    const QString before = edit("pthQuarro")->text();
    // An unreachable path raises a warning and puts the previous text back.
    leave("pthQuarro", m_dir.filePath(QStringLiteral("nowhere")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Unable to access Saved Analysis Files path."));
    EXPECT_EQ(messages[0].icon, MessageService::Icon::Warning);
    EXPECT_EQ(edit("pthQuarro")->text(), before);
}

TEST_F(OptionsDialogTest, BrowseTakesTheChosenFolder)
{
    QString answer = m_dir.filePath(QStringLiteral("raw"));
    CommonDialogService::Request asked;
    // Records the request and answers with the chosen folder; an empty answer means the dialog was
    // cancelled.
    CommonDialogService::setResponder([&](const CommonDialogService::Request& r) {
        asked = r;
        CommonDialogService::Answer a;
        a.accepted = !answer.isEmpty();
        if (a.accepted)
            a.paths << answer;
        return a;
    });
    click("browseScripts");
    EXPECT_EQ(asked.kind, CommonDialogService::Kind::Folder);
    EXPECT_EQ(asked.title, QStringLiteral("Browse for Analysis Scripts Directory"));
    EXPECT_EQ(asked.startFolder, m_dir.filePath(QStringLiteral("app/Scripts")));
    EXPECT_EQ(edit("pthScripts")->text(), answer);
    // The chosen folder is now the one a refused entry returns to.
    leave("pthScripts", QStringLiteral("/no/such/folder"));
    EXPECT_EQ(edit("pthScripts")->text(), answer);
    // Cancelling the browse leaves the field on the folder chosen before.
    answer.clear();
    click("browseScripts");
    EXPECT_EQ(edit("pthScripts")->text(), m_dir.filePath(QStringLiteral("raw")));
}

TEST_F(OptionsDialogTest, FailedValueIsReportedAndTheRestIsSaved)
{
    // Two values are bad: report font size 0 and factor "lots". The factor field is enabled first
    // so that it can be typed into, and the switch to the custom preset keeps it editable.
    edit("txtReportFontSize")->setText(QStringLiteral("0"));
    edit("txtCRCustomFactor")->setEnabled(true);
    control<QComboBox>("cmboCRName")->setCurrentIndex(3);
    edit("txtCRCustomFactor")->setText(QStringLiteral("lots"));
    control<QComboBox>("lstPalette")->setCurrentText(QStringLiteral("Fall"));
    // apply returns false and raises one Critical message. Each bad value keeps what the options
    // held before, while the good ones, palette and preset index, are still stored.
    EXPECT_FALSE(dialog->apply());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("An error occured writing the registry entries.  Not all settings may have been written."));
    EXPECT_EQ(messages[0].title, QStringLiteral("Error saving options..."));
    EXPECT_EQ(messages[0].icon, MessageService::Icon::Critical);
    EXPECT_EQ(stored("Printing/ReportFontSize"), QStringLiteral("8"));
    EXPECT_EQ(stored("Units/CRFactor"), QStringLiteral("128800"));
    EXPECT_EQ(stored("Chart/Palette"), QStringLiteral("Fall"));
    EXPECT_EQ(stored("Units/CRListIndex"), QStringLiteral("3"));
}

} // namespace
