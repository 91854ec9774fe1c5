/*
 * Edits one ParamEntry in a modal dialog. edit points m_target at the entry, load fills the fields
 * and remembers the exact texts it showed, and exec runs until OK or Cancel. OK calls store, which
 * checks the fields and writes them into the entry, and the dialog is accepted only when store
 * succeeds. An event filter on the four fields turns a non-number into zero and insists on a name
 * whenever a field loses focus.
 */
#include "ParamDlg.h"

#include "MessageService.h"
#include "ModelNumbers.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>

namespace {
const QString Title = QStringLiteral("Model Editor");
const QString OutOfLimits =
    QStringLiteral("Initial value out of limits, or the lower limit is greater than the upper limit. Please correct.");

// A name becomes one field of a model-file line: it may hold no blank and no character outside Latin-1,
// and at most 31 characters.
bool nameFitsTheFile(const QString& name)
{
    // The length counts UTF-16 units. Allowed characters run from 0x21 to 0xFF except 0x7F: "Rs"
    // passes, while "R 1" fails on its blank.
    if (name.size() > 31)
        return false;
    for (const QChar c : name)
        if (c.unicode() <= 0x20 || c.unicode() > 0xFF || c.unicode() == 0x7F)
            return false;
    return true;
}
} // namespace

ParamDlg::ParamDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Parameter"));
    QFont f("Arial", 8);
    f.setBold(true);
    setFont(f);
    PName = new QLineEdit(QStringLiteral("Parameter"));
    InitParam = new QLineEdit(QStringLiteral("0.0"));
    LLEnable = new QCheckBox(QStringLiteral("Enable"));
    LLValue = new QLineEdit(QStringLiteral("0.0"));
    ULEnable = new QCheckBox(QStringLiteral("Enable"));
    ULValue = new QLineEdit(QStringLiteral("0.0"));
    LLValue->setEnabled(false);
    ULValue->setEnabled(false);
    PdlgOK = new QPushButton(QStringLiteral("&OK"));
    PDlgCancel = new QPushButton(QStringLiteral("&Cancel"));
    PdlgOK->setDefault(true);
    // Three unit labels all show the same units, one next to each value field.
    for (int i = 0; i < 3; ++i)
        m_unitLabels << new QLabel;

    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Parameter &Name:"));
    nameLabel->setBuddy(PName);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(PName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Initial Value:")), 1, 0);
    grid->addWidget(InitParam, 1, 1);
    grid->addWidget(m_unitLabels[0], 1, 2);
    const auto limitFrame = [&](const QString& caption, QCheckBox* enable, QLineEdit* value, QLabel* units) {
        auto* box = new QGroupBox(caption);
        auto* row = new QHBoxLayout(box);
        row->addWidget(enable);
        row->addWidget(value);
        row->addWidget(units);
        return box;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PdlgOK);
    buttons->addWidget(PDlgCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(limitFrame(QStringLiteral("&Lower Limit Test"), LLEnable, LLValue, m_unitLabels[1]));
    layout->addWidget(limitFrame(QStringLiteral("&Upper Limit Test"), ULEnable, ULValue, m_unitLabels[2]));
    layout->addLayout(buttons);
    setFixedSize(321, 220);

    // A limit's value field is editable only while its check box is ticked.
    connect(LLEnable, &QCheckBox::toggled, LLValue, &QWidget::setEnabled);
    connect(ULEnable, &QCheckBox::toggled, ULValue, &QWidget::setEnabled);
    connect(PdlgOK, &QPushButton::clicked, this, [this] {
        // m_target is set only while edit runs, so OK does nothing outside edit, and a refused
        // store keeps the dialog open.
        if (m_target && store(*m_target))
            accept();
    });
    connect(PDlgCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sees focus loss on all four fields; see eventFilter.
    for (QLineEdit* field : {InitParam, LLValue, ULValue, PName})
        field->installEventFilter(this);
}

QString ParamDlg::initialText(float value)
{
    return ModelNumbers::singleText(value);
}

QString ParamDlg::limitText(float value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::scientific, 6);
    // Six decimals in upper case: 1e6 gives "1.000000E+06".
    QString text = QString::fromLatin1(buffer, int(r.ptr - buffer)).toUpper();
    // Trailing zeros of the mantissa go, down to two decimals: 1.000000E+06 -> 1.00E+06.
    const int e = int(text.indexOf(QLatin1Char('E')));
    int end = e;
    // Drops zeros only while more than two digits remain after the point: "1.000000E+06" becomes
    // "1.00", and "1.234500E-03" becomes "1.2345".
    while (end > 0 && text[end - 1] == QLatin1Char('0') && end - text.indexOf(QLatin1Char('.')) > 3)
        --end;
    text = text.left(end) + text.mid(e);
    // The point becomes the locale's decimal separator, for example a comma in a locale that uses
    // one.
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

bool ParamDlg::edit(ParamEntry& p)
{
    // m_target is valid only during exec and is cleared again before returning.
    m_target = &p;
    load(p);
    const bool accepted = exec() == QDialog::Accepted;
    m_target = nullptr;
    return accepted;
}

void ParamDlg::load(const ParamEntry& p)
{
    // A copy of the entry keeps the exact floats, which valueOf returns when a field is left as
    // shown.
    m_shown = p;
    LLEnable->setChecked(p.LLEnabled != 0);
    ULEnable->setChecked(p.ULEnabled != 0);
    LLValue->setEnabled(LLEnable->isChecked());
    ULValue->setEnabled(ULEnable->isChecked());
    m_shownInitial = initialText(p.Initial);
    m_shownLL = limitText(p.LLValue);
    m_shownUL = limitText(p.ULValue);
    InitParam->setText(m_shownInitial);
    PName->setText(p.Name);
    LLValue->setText(m_shownLL);
    ULValue->setText(m_shownUL);
    for (QLabel* l : m_unitLabels)
        l->setText(p.Units);
}

float ParamDlg::valueOf(QLineEdit* field, float shownValue) const
{
    // Picks the remembered text of the field's row; any field other than InitParam and LLValue is
    // compared with the upper limit's text.
    const QString shown = field == InitParam ? m_shownInitial : field == LLValue ? m_shownLL : m_shownUL;
    // An untouched field returns the stored float, so digits beyond those shown are not lost; an
    // edited text is parsed, and text that cannot be parsed gives 0.
    if (field->text() == shown)
        return shownValue;
    return ModelNumbers::parseSingle(field->text()).value_or(0.0f);
}

void ParamDlg::zeroIfNotNumber(QLineEdit* field)
{
    if (!ModelNumbers::parseSingle(field->text()))
        field->setText(limitText(0));
}

bool ParamDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // The name check only runs while the dialog is visible, so hiding it with an empty name
        // does not raise a message.
        if (watched == PName && PName->text().isEmpty() && isVisible()) {
            MessageService::show(QStringLiteral("Parameter needs a name!"), Title, MessageService::Icon::None,
                                 MessageService::Ok, this);
            PName->setFocus();
        } else if (watched != PName) {
            zeroIfNotNumber(static_cast<QLineEdit*>(watched));
        }
    }
    // The filter never consumes an event; focus changes still go on as normal.
    return QDialog::eventFilter(watched, event);
}

bool ParamDlg::store(ParamEntry& p)
{
    const QString name = PName->text();
    if (name.isEmpty() || !nameFitsTheFile(name)) {
        MessageService::show(name.isEmpty() ? QStringLiteral("Parameter needs a name!")
                                            : QStringLiteral("Parameter names hold at most 31 characters and no blanks."),
                             Title, MessageService::Icon::None, MessageService::Ok, this);
        PName->setFocus();
        return false;
    }
    // All three value fields are made numeric first, even the limit fields that are disabled.
    for (QLineEdit* field : {InitParam, LLValue, ULValue})
        zeroIfNotNumber(field);
    p.Name = name;
    const float initial = valueOf(InitParam, m_shown.Initial);
    p.LLEnabled = LLEnable->isChecked() ? 1 : 0;
    if (p.LLEnabled) {
        const float ll = valueOf(LLValue, m_shown.LLValue);
        // Strict test: a start value equal to the lower limit is refused, and so is one that is
        // not a number.
        if (!(initial > ll)) {
            MessageService::show(OutOfLimits, Title, MessageService::Icon::None, MessageService::Ok, this);
            return false;
        }
        p.LLValue = ll;
    } else {
        // A disabled limit is stored as 0.
        p.LLValue = 0;
    }
    p.ULEnabled = ULEnable->isChecked() ? 1 : 0;
    if (p.ULEnabled) {
        const float ul = valueOf(ULValue, m_shown.ULValue);
        if (!(initial < ul)) {
            MessageService::show(OutOfLimits, Title, MessageService::Icon::None, MessageService::Ok, this);
            return false;
        }
        p.ULValue = ul;
    } else {
        p.ULValue = 0;
    }
    // The start value is written last, only after both limit tests have passed.
    p.Initial = initial;
    return true;
}
