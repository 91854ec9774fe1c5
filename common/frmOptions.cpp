/*
 * Edits the program's options in a modal dialog with five tabs, whose pages the build functions
 * create. The constructor then calls loadFromOptions, which copies each ZelvanOptions group
 * (General, Chart, Printing, Grid, Units) into the widgets. apply writes the widgets back group by
 * group and calls SaveAll. Any failed step or save shows a single error message. Text fields made
 * by watchedEdit have the dialog as their event filter, so leaving one runs checkField, which may
 * correct its text or pull the focus back. OK applies and closes, Apply only applies, and Cancel
 * closes without writing.
 */
#include "frmOptions.h"

#include "AutomationError.h"
#include "CommonDialogService.h"
#include "MessageService.h"
#include "OptionsChart.h"
#include "OptionsGeneral.h"
#include "OptionsGrid.h"
#include "OptionsPrinting.h"
#include "OptionsUnits.h"
#include "StoredText.h"
#include "ZelvanOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Offered palette names. loadFromOptions matches chart.Palette() against them by exact,
// case-sensitive text, and apply stores the selected text, not its index.
const QStringList PaletteNames = {QStringLiteral("Default"),       QStringLiteral("Gray Scale"), QStringLiteral("Aquamarine"),
                                  QStringLiteral("Light Pastels"), QStringLiteral("Dark Pastels"), QStringLiteral("Fall"),
                                  QStringLiteral("Spring")};

// One entry of the units list: the caption shown, plus the units and factor texts copied into the
// edit fields. A null factor marks the entry whose fields the user types in.
struct CRPreset
{
    const char* entry;
    QString units;
    const char* factor;
};
// The order here is the combo box order, and the combo index is what apply stores as CRListIndex.
const CRPreset CRPresets[] = {
    {"mils per year", QStringLiteral("mpy"), "128800"},
    {"mm per year", QStringLiteral("mmpy"), "3272"},
    {"microns per year", QStringLiteral("\u00B5py"), "3272000"},
    {"Custom", QString(), nullptr},
};
// Must be the index of the entry with a null factor, because loadFromOptions maps any out-of-range
// stored index onto it.
constexpr int CustomIndex = 3;

// The swatch keeps its colour as a dynamic property, so apply reads back the stored integer rather
// than converting from the palette.
const char* const ColourProperty = "colorValue";
// Used when the stored size cannot be read or a typed size is not a positive number.
const QString DefaultFontSize = QStringLiteral("8");

// Colours are kept as 0x00BBGGRR.
QColor toQColor(qint32 bgr)
{
    // Example: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

qint32 fromQColor(const QColor& c)
{
    // The inverse of toQColor. Alpha is dropped, so the high byte is always 0.
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void setSwatchColour(QFrame* swatch, qint32 bgr)
{
    swatch->setProperty(ColourProperty, bgr);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, toQColor(bgr));
    swatch->setPalette(p);
}

qint32 swatchColour(const QFrame* swatch)
{
    // A swatch that never had a colour set answers 0, which is black.
    return swatch->property(ColourProperty).toInt();
}

QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QCheckBox* makeCheck(const QString& name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

// The label takes the buddy's current parent, so the buddy must already sit in its group box when
// this is called.
QLabel* buddyLabel(const QString& caption, QWidget* buddy)
{
    auto* l = new QLabel(caption, buddy->parentWidget());
    l->setBuddy(buddy);
    return l;
}

// Runs one step of applying; a refused value (AutomationError) or a failed conversion marks the step failed.
template <typename F>
void step(bool& allOk, F&& f)
{
    // f returns false for a failed conversion. Exceptions other than AutomationError are not
    // caught here and leave the caller.
    try {
        if (!f())
            allOk = false;
    } catch (const AutomationError&) {
        allOk = false;
    }
}

} // namespace

frmOptions::frmOptions(ZelvanOptions& options, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_options(options)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Zelvan Orvalis Options"));
    setModal(true);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildGeneralTab(), QStringLiteral("&General"));
    m_tabs->addTab(buildChartTab(), QStringLiteral("&Chart"));
    m_tabs->addTab(buildFontTab(QStringLiteral("Report Text Font"), QStringLiteral("Report"), QStringLiteral("cmdPrintTextFont"), m_report),
                   QStringLiteral("&Printing"));
    m_tabs->addTab(buildFontTab(QStringLiteral("Grid Font"), QStringLiteral("Grid"), QStringLiteral("cmdGridFontModify"), m_grid),
                   QStringLiteral("&Grid"));
    m_tabs->addTab(buildUnitsTab(), QStringLiteral("&Units"));

    auto* ok = makeButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), this);
    auto* cancel = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    auto* applyButton = makeButton(QStringLiteral("cmdApply"), QStringLiteral("&Apply"), this);
    ok->setDefault(true);
    // OK closes the dialog even when apply reported a failure; apply has already shown its message
    // by then.
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(applyButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Must come last, because it fills widgets that the build functions above create.
    loadFromOptions();
}

// The edit is parented to the dialog here and moved into its group box by the caller. The dialog's
// eventFilter then sees its focus-out events.
QLineEdit* frmOptions::watchedEdit(const QString& name)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->installEventFilter(this);
    return e;
}

QWidget* frmOptions::buildGeneralTab()
{
    auto* page = new QWidget;
    auto* paths = new QGroupBox(QStringLiteral("Paths"), page);
    auto* grid = new QGridLayout(paths);
    // One row per path field. f below refers to a member (m_raw, m_quarro, m_scripts), so the
    // browse lambda's reference stays valid for the dialog's lifetime.
    const struct
    {
        PathField* field;
        const char* name;
        const char* browseName;
        const char* label;
        const char* failure;
        const char* title;
    } rows[] = {
        {&m_raw, "pthRaw", "browseRaw", "&Raw Data Files", "Unable to access Raw Data Files path.",
         "Browse for Raw Data Files Directory..."},
        {&m_quarro, "pthQuarro", "browseQuarro", "Sa&ved Analysis Files", "Unable to access Saved Analysis Files path.",
         "Browse for Saved Data Files Directory..."},
        {&m_scripts, "pthScripts", "browseScripts", "&Script Files", "Unable to access Script Files path.",
         "Browse for Analysis Scripts Directory"},
    };
    int row = 0;
    for (const auto& r : rows) {
        PathField& f = *r.field;
        f.edit = watchedEdit(QLatin1String(r.name));
        f.edit->setParent(paths);
        // failure is the warning checkPath shows, and browseTitle is the folder dialog's title.
        f.failure = QLatin1String(r.failure);
        f.browseTitle = QLatin1String(r.title);
        auto* browseButton = makeButton(QLatin1String(r.browseName), QStringLiteral(". . ."), paths);
        connect(browseButton, &QPushButton::clicked, this, [this, &f] { browse(f); });
        grid->addWidget(buddyLabel(QLatin1String(r.label), f.edit), row, 0);
        grid->addWidget(f.edit, row, 1);
        grid->addWidget(browseButton, row, 2);
        ++row;
    }
    auto* undo = new QGroupBox(QStringLiteral("Undo"), page);
    m_allowUndo = makeCheck(QStringLiteral("chkAllowUndo"), QStringLiteral("Allow Undo"), undo);
    m_allowUndo->setToolTip(QStringLiteral("Allow undo to be used.  This should be turned off for large files."));
    (new QVBoxLayout(undo))->addWidget(m_allowUndo);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(paths);
    layout->addWidget(undo);
    layout->addStretch();
    return page;
}

QFrame* frmOptions::makeSwatch(const QString& name)
{
    auto* swatch = new QFrame(this);
    swatch->setObjectName(name);
    swatch->setFrameShape(QFrame::Box);
    // Without auto-fill the Window colour set by setSwatchColour would not be painted.
    swatch->setAutoFillBackground(true);
    swatch->setMinimumSize(40, 18);
    return swatch;
}

QWidget* frmOptions::buildChartTab()
{
    auto* page = new QWidget;
    auto* display = new QGroupBox(QStringLiteral("Display Options"), page);
    auto* dl = new QGridLayout(display);
    m_palette = new QComboBox(display);
    m_palette->setObjectName(QStringLiteral("lstPalette"));
    m_palette->addItems(PaletteNames);
    dl->addWidget(buddyLabel(QStringLiteral("&Palette"), m_palette), 0, 0);
    dl->addWidget(m_palette, 0, 1, 1, 2);
    m_annotation = makeCheck(QStringLiteral("chkAnnotation"), QStringLiteral("&Annotation Toolbar"), display);
    m_zeroLine = makeCheck(QStringLiteral("chkZeroLine"), QStringLiteral("&Zero Line"), display);
    m_legend = makeCheck(QStringLiteral("chkLegend"), QStringLiteral("&Legend"), display);
    dl->addWidget(m_annotation, 1, 0, 1, 3);
    dl->addWidget(m_zeroLine, 2, 0, 1, 3);
    dl->addWidget(m_legend, 3, 0, 1, 3);
    m_curveSwatch = makeSwatch(QStringLiteral("pictSelectCurveColor"));
    m_regionSwatch = makeSwatch(QStringLiteral("pictSelectRegionColor"));
    const std::pair<QFrame*, const char*> colours[] = {{m_curveSwatch, "Select &Curve Color"}, {m_regionSwatch, "Select &Region Color"}};
    int row = 4;
    for (const auto& [swatch, caption] : colours) {
        swatch->setParent(display);
        // The object name is chosen by comparing the swatch pointer with m_curveSwatch.
        auto* modify = makeButton(swatch == m_curveSwatch ? QStringLiteral("cmdSelectCurveColor") : QStringLiteral("cmdSelectRegionColor"),
                                  QStringLiteral("&Modify"), display);
        // The lambda copies the swatch pointer, so each Modify button opens the colour dialog for
        // its own swatch.
        connect(modify, &QPushButton::clicked, this, [this, s = swatch] { chooseColour(s); });
        dl->addWidget(buddyLabel(QLatin1String(caption), modify), row, 0);
        dl->addWidget(swatch, row, 1);
        dl->addWidget(modify, row, 2);
        ++row;
    }

    auto* axis = new QGroupBox(QStringLiteral("Axis Options"), page);
    auto* al = new QGridLayout(axis);
    m_allowReversing = makeCheck(QStringLiteral("chkAllowReversing"), QStringLiteral("Allow Re&versing"), axis);
    m_maxIntervals = watchedEdit(QStringLiteral("txtMaxIntervals"));
    m_maxIntervals->setParent(axis);
    m_maxIntervals->setToolTip(QStringLiteral("Maximum number of intervals on the chart axes."));
    m_useNiceNumbers = makeCheck(QStringLiteral("chkUseNiceNumbers"), QStringLiteral("Use Zelvan Style Scale"), axis);
    al->addWidget(m_allowReversing, 0, 0, 1, 2);
    al->addWidget(buddyLabel(QStringLiteral("&Max Intervals"), m_maxIntervals), 1, 0);
    al->addWidget(m_maxIntervals, 1, 1);
    al->addWidget(m_useNiceNumbers, 2, 0, 1, 2);

    auto* point = new QGroupBox(QStringLiteral("Point Options"), page);
    m_pointInformation = makeCheck(QStringLiteral("chkDisplayPointInformation"), QStringLiteral("Display Point &Information"), point);
    (new QVBoxLayout(point))->addWidget(m_pointInformation);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(display);
    layout->addWidget(axis);
    layout->addWidget(point);
    layout->addStretch();
    return page;
}

QWidget* frmOptions::buildFontTab(const QString& frame, const QString& prefix, const QString& modifyName, FontFields& fields)
{
    auto* page = new QWidget;
    auto* box = new QGroupBox(frame, page);
    auto* grid = new QGridLayout(box);
    // prefix builds names such as txtReportFontName or tglGridFontBold.
    fields.name = watchedEdit(QStringLiteral("txt") + prefix + QStringLiteral("FontName"));
    fields.size = watchedEdit(QStringLiteral("txt") + prefix + QStringLiteral("FontSize"));
    fields.bold = makeButton(QStringLiteral("tgl") + prefix + QStringLiteral("FontBold"), QStringLiteral("Bold"), box);
    fields.italic = makeButton(QStringLiteral("tgl") + prefix + QStringLiteral("FontItalic"), QStringLiteral("Italic"), box);
    fields.name->setParent(box);
    fields.size->setParent(box);
    // Bold and Italic are toggle buttons, and their checked state is what apply writes.
    fields.bold->setCheckable(true);
    fields.italic->setCheckable(true);
    auto* modify = makeButton(modifyName, QStringLiteral("&Modify"), box);
    // fields is m_report or m_grid, members that outlive the connection.
    connect(modify, &QPushButton::clicked, this, [this, &fields] { chooseFont(fields); });
    grid->addWidget(buddyLabel(QStringLiteral("Name"), fields.name), 0, 0);
    grid->addWidget(fields.name, 0, 1, 1, 3);
    grid->addWidget(buddyLabel(QStringLiteral("Size"), fields.size), 1, 0);
    grid->addWidget(fields.size, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("pt"), box), 1, 2);
    grid->addWidget(fields.bold, 2, 1);
    grid->addWidget(fields.italic, 2, 2);
    grid->addWidget(modify, 2, 3);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

QWidget* frmOptions::buildUnitsTab()
{
    auto* page = new QWidget;
    auto* rate = new QGroupBox(QStringLiteral("Corrosion &Rate"), page);
    auto* form = new QFormLayout(rate);
    m_crName = new QComboBox(rate);
    m_crName->setObjectName(QStringLiteral("cmboCRName"));
    // Captions are added in CRPresets order, so a combo index is also a preset index.
    for (const CRPreset& p : CRPresets)
        m_crName->addItem(QLatin1String(p.entry));
    m_crUnits = new QLineEdit(rate);
    m_crUnits->setObjectName(QStringLiteral("txtCRCustomUnits"));
    m_crFactor = new QLineEdit(rate);
    m_crFactor->setObjectName(QStringLiteral("txtCRCustomFactor"));
    form->addRow(m_crName);
    form->addRow(buddyLabel(QStringLiteral("&Name"), m_crUnits), m_crUnits);
    form->addRow(buddyLabel(QStringLiteral("&Factor"), m_crFactor), m_crFactor);
    // Picking an entry makes applyPreset overwrite the units and factor fields for every entry
    // except Custom.
    connect(m_crName, &QComboBox::currentIndexChanged, this, &frmOptions::applyPreset);

    auto* convention = new QGroupBox(QStringLiteral("Research Current Convention"), page);
    auto* cl = new QVBoxLayout(convention);
    m_cathodic = new QRadioButton(QStringLiteral("Cathodic/Reduction"), convention);
    m_cathodic->setObjectName(QStringLiteral("optCathodic"));
    m_anodic = new QRadioButton(QStringLiteral("Anodic/Oxidation"), convention);
    m_anodic->setObjectName(QStringLiteral("optAnodic"));
    cl->addWidget(new QLabel(QStringLiteral("A Positive Current is:"), convention));
    cl->addWidget(m_cathodic);
    cl->addWidget(m_anodic);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(rate);
    layout->addWidget(convention);
    layout->addStretch();
    return page;
}

void frmOptions::loadFromOptions()
{
    const OptionsGeneral& general = *m_options.General();
    m_raw.edit->setText(general.PathRawData());
    m_quarro.edit->setText(general.PathZdata());
    m_scripts.edit->setText(general.PathZscript());
    m_allowUndo->setChecked(general.AllowUndo());
    // remembered holds the last accepted text, which checkPath restores when a typed path fails.
    for (PathField* f : {&m_raw, &m_quarro, &m_scripts})
        f->remembered = f->edit->text();

    const OptionsChart& chart = *m_options.Chart();
    // A palette name that is not one of the entries is shown as an entry of its own, so that applying
    // keeps it.
    if (m_palette->findText(chart.Palette(), Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        m_palette->addItem(chart.Palette());
    // This lookup cannot miss after the append above. Example: a stored name outside the seven
    // entries becomes item 8 (index 7) and is selected, so apply writes it back unchanged.
    m_palette->setCurrentIndex(m_palette->findText(chart.Palette(), Qt::MatchFixedString | Qt::MatchCaseSensitive));
    m_annotation->setChecked(chart.Annotation());
    m_zeroLine->setChecked(chart.ZeroLine());
    m_allowReversing->setChecked(chart.AllowReversing());
    m_pointInformation->setChecked(chart.DisplayPointInformation());
    m_legend->setChecked(chart.Legend());
    m_useNiceNumbers->setChecked(chart.UseNiceNumbers());
    setSwatchColour(m_regionSwatch, chart.SelectRegionColor());
    setSwatchColour(m_curveSwatch, chart.SelectCurveColor());
    m_maxIntervals->setText(QString::number(chart.MaxIntervals()));

    loadFont(*m_options.Printing(), m_report);
    loadFont(*m_options.Grid(), m_grid);

    const OptionsUnits& units = *m_options.Units();
    m_crUnits->setText(units.CRUnits());
    // The stored units and factor are shown first. applyPreset below replaces them unless the
    // index is Custom.
    m_crFactor->setText(StoredText::fromDouble(units.CRFactor()));
    // An index outside the list shows the stored units as custom ones.
    const int index = units.CRListIndex() >= 0 && units.CRListIndex() <= CustomIndex ? units.CRListIndex() : CustomIndex;
    // Signals are blocked so setCurrentIndex cannot call applyPreset. The explicit call below then
    // runs it exactly once, even when the index does not change and no signal would fire.
    m_crName->blockSignals(true);
    m_crName->setCurrentIndex(index);
    m_crName->blockSignals(false);
    applyPreset(index);
    (units.CurrentConvention() != 0 ? m_anodic : m_cathodic)->setChecked(true);
}

void frmOptions::loadFont(const OptionsFont& group, FontFields& fields)
{
    fields.name->setText(group.FontName());
    QString size;
    try {
        // FontSize may throw AutomationError for an unreadable stored size; the field then shows
        // DefaultFontSize.
        size = QString::number(group.FontSize());
    } catch (const AutomationError&) {
        size = DefaultFontSize;
    }
    fields.size->setText(size);
    fields.bold->setChecked(group.FontBold());
    fields.italic->setChecked(group.FontItalic());
}

void frmOptions::applyPreset(int index)
{
    // Guards against -1, which a combo box reports when it has no current entry.
    if (index < 0 || index >= int(std::size(CRPresets)))
        return;
    const CRPreset& p = CRPresets[index];
    // Custom is recognised by its null factor, not by CustomIndex.
    const bool custom = p.factor == nullptr;
    if (!custom) {
        m_crUnits->setText(p.units);
        m_crFactor->setText(QLatin1String(p.factor));
    }
    // The units and factor fields can be edited only for Custom; for presets they just show the
    // preset's values.
    m_crUnits->setEnabled(custom);
    m_crFactor->setEnabled(custom);
}

bool frmOptions::apply()
{
    bool allOk = true;
    // Emitted with the two path texts before any option is written.
    emit initialFoldersApplied(m_raw.edit->text(), m_quarro.edit->text());

    OptionsGeneral& general = *m_options.General();
    general.setPathRawData(m_raw.edit->text());
    general.setPathZdata(m_quarro.edit->text());
    general.setPathZscript(m_scripts.edit->text());
    general.setAllowUndo(m_allowUndo->isChecked());

    OptionsChart& chart = *m_options.Chart();
    chart.setPalette(m_palette->currentText());
    chart.setAnnotation(m_annotation->isChecked());
    chart.setUseNiceNumbers(m_useNiceNumbers->isChecked());
    chart.setZeroLine(m_zeroLine->isChecked());
    chart.setAllowReversing(m_allowReversing->isChecked());
    chart.setDisplayPointInformation(m_pointInformation->isChecked());
    chart.setLegend(m_legend->isChecked());
    chart.setSelectRegionColor(swatchColour(m_regionSwatch));
    chart.setSelectCurveColor(swatchColour(m_curveSwatch));
    step(allOk, [&] {
        // The text goes through StoredText::leadingNumber and roundHalfEven with the bounds -32768
        // and 32767. No value counts as a failed step and leaves MaxIntervals as it was.
        const auto v = StoredText::roundHalfEven(StoredText::leadingNumber(m_maxIntervals->text()), -32768, 32767);
        if (v)
            chart.setMaxIntervals(*v);
        return v.has_value();
    });

    // Font failures count toward the one message, like the other steps.
    if (!applyFont(*m_options.Printing(), m_report))
        allOk = false;
    if (!applyFont(*m_options.Grid(), m_grid))
        allOk = false;

    OptionsUnits& units = *m_options.Units();
    // The units text is written for presets too, where it holds the preset's units.
    units.setCRUnits(m_crUnits->text());
    step(allOk, [&] {
        const auto factor = StoredText::toDouble(m_crFactor->text());
        if (factor)
            units.setCRFactor(*factor);
        return factor.has_value();
    });
    units.setCRListIndex(m_crName->currentIndex());
    // Anodic is stored as 1 and cathodic as 0. loadFromOptions shows any non-zero value as anodic.
    units.setCurrentConvention(m_anodic->isChecked() ? 1 : 0);

    // A failed save counts as a failure even when every setter succeeded.
    if (!m_options.SaveAll())
        allOk = false;
    // One message covers every failure, so the user is not told which setting failed.
    if (!allOk)
        MessageService::show(QStringLiteral("An error occured writing the registry entries.  Not all settings may have been written."),
                             QStringLiteral("Error saving options..."), MessageService::Icon::Critical, MessageService::Ok, this);
    // The OK button ignores this result; only the message tells the user.
    return allOk;
}

// Writes the name, size, bold and italic of one font group. Only the size conversion can mark the
// group failed, and an AutomationError from setFontSize counts the same way.
bool frmOptions::applyFont(OptionsFont& group, const FontFields& fields)
{
    bool allOk = true;
    group.setFontName(fields.name->text());
    step(allOk, [&] {
        const auto size = StoredText::toInt16(fields.size->text());
        if (size)
            group.setFontSize(*size); // 0 is refused by the options
        return size.has_value();
    });
    group.setFontBold(fields.bold->isChecked());
    group.setFontItalic(fields.italic->isChecked());
    return allOk;
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // m_checking stops re-entry: a message box opened by checkField takes the focus and would
    // otherwise start another check.
    if (event->type() == QEvent::FocusOut && !m_checking) {
        // Focus that leaves with the window (a message box, another program) is no edit that ends.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto* edit = qobject_cast<QLineEdit*>(watched);
            if (edit && !checkField(edit))
                QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        }
    }
    // The event is always passed on, so the edit still handles its own focus loss.
    return QDialog::eventFilter(watched, event);
}

bool frmOptions::checkField(QLineEdit* edit)
{
    m_checking = true;
    bool ok = true;
    // Only path and MaxIntervals failures return false and pull the focus back. Font fields are
    // corrected in place and never hold the focus.
    for (PathField* f : {&m_raw, &m_quarro, &m_scripts})
        if (edit == f->edit)
            ok = checkPath(*f);
    if (edit == m_maxIntervals)
        ok = checkMaxIntervals();
    else if (edit == m_report.name)
        checkFontName(edit, *m_options.Printing());
    else if (edit == m_grid.name)
        checkFontName(edit, *m_options.Grid());
    else if (edit == m_report.size || edit == m_grid.size)
        checkFontSize(edit);
    m_checking = false;
    return ok;
}

bool frmOptions::checkPath(PathField& field)
{
    // An empty text fails without consulting the file system.
    if (!field.edit->text().isEmpty() && QFileInfo::exists(field.edit->text()))
        return true;
    MessageService::show(field.failure, QString(), MessageService::Icon::Warning, MessageService::Ok, this);
    // Restores the loaded or last browsed path, not the text typed before.
    field.edit->setText(field.remembered);
    return false;
}

bool frmOptions::checkMaxIntervals()
{
    const auto v = StoredText::roundHalfEven(StoredText::leadingNumber(m_maxIntervals->text()), -32768, 32767);
    // Example: "5" is accepted and written back as "5". "12" shows the message, keeps the typed
    // text, and the focus returns to the field.
    if (v && *v >= 2 && *v <= 9) {
        m_maxIntervals->setText(QString::number(*v));
        return true;
    }
    MessageService::show(QStringLiteral("Please enter a value between 2 and 9."), QStringLiteral("Invalid Interval Value..."),
                         MessageService::Icon::Information, MessageService::Ok, this);
    return false;
}

void frmOptions::checkFontName(QLineEdit* edit, const OptionsFont& group)
{
    // Needs an exact, case-sensitive family name. Otherwise the field goes back to the name stored
    // in the options, not to the last text typed.
    if (!QFontDatabase::families().contains(edit->text(), Qt::CaseSensitive))
        edit->setText(group.FontName());
}

void frmOptions::checkFontSize(QLineEdit* edit)
{
    const auto size = StoredText::toInt16(edit->text());
    // Text that is not a number, or 0 or less, becomes DefaultFontSize.
    if (!size || *size <= 0)
        edit->setText(DefaultFontSize);
}

void frmOptions::browse(PathField& field)
{
    const QString chosen = BrowseForFolder(field.edit->text(), nullptr, field.browseTitle);
    // An empty answer means the folder dialog was dismissed, and the field keeps its text.
    if (chosen.isEmpty())
        return;
    field.edit->setText(chosen);
    // The chosen folder becomes the text that a later failed check restores.
    field.remembered = chosen;
}

void frmOptions::chooseColour(QFrame* swatch)
{
    CommonDialogService::Request r;
    r.kind = CommonDialogService::Kind::Colour;
    // The colour dialog opens at the swatch's current colour.
    r.colour = toQColor(swatchColour(swatch));
    const CommonDialogService::Answer a = CommonDialogService::ask(r, this);
    // Nothing changes unless the user accepts a valid colour.
    if (a.accepted && a.colour.isValid())
        setSwatchColour(swatch, fromQColor(a.colour));
}

void frmOptions::chooseFont(FontFields& fields)
{
    CommonDialogService::Request r;
    r.kind = CommonDialogService::Kind::Font;
    r.font = QFont(fields.name->text());
    // A size field that does not convert opens the dialog at 8 points.
    r.font.setPointSizeF(StoredText::toDouble(fields.size->text()).value_or(8.0));
    r.font.setBold(fields.bold->isChecked());
    r.font.setItalic(fields.italic->isChecked());
    const CommonDialogService::Answer a = CommonDialogService::ask(r, this);
    if (!a.accepted)
        return;
    fields.name->setText(a.font.family());
    // The chosen size is written as whole points.
    fields.size->setText(QString::number(a.font.pointSize()));
    fields.bold->setChecked(a.font.bold());
    fields.italic->setChecked(a.font.italic());
}
