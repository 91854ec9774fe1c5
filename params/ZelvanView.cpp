#include "ZelvanView.h"

#include "AutomationError.h"
#include "AutomationTypes.h"
#include "MemberCall.h"
#include "MessageService.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// The templates' font gives 6 by 13 pixels of dialog base units: a horizontal dialog unit is 6/4
// pixel, a vertical one 13/8 pixel.
int horizontalPixels(int units) { return int(std::lround(units * 6.0 / 4.0)); }
int verticalPixels(int units) { return int(std::lround(units * 13.0 / 8.0)); }
// Hundredths of a millimetre of a pixel length at 96 pixels per inch.
quint32 himetric(int pixels) { return quint32(std::lround(pixels * 2540.0 / 96.0)); }

// Labels keep their text colour while the view is disabled, as the labels of a disabled dialog do; a
// label that is itself disabled (a check box's dependent) shows the disabled colour.
void setLabelColour(QWidget* widget, QPalette::ColorGroup from)
{
    const QPalette standard = widget->parentWidget()->palette();
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, standard.color(from, QPalette::WindowText));
    widget->setPalette(palette);
}

} // namespace

QRect ZelvanView::toPixels(const QRect& dlu)
{
    return QRect(horizontalPixels(dlu.x()), verticalPixels(dlu.y()), horizontalPixels(dlu.width()),
                 verticalPixels(dlu.height()));
}

ZelvanView::ZelvanView(const QMetaObject* kind, QSize templateSize, QWidget* parent)
    : QWidget(parent), QuilletPersistable(0, 0), m_kind(kind)
{
    m_templateSize = toPixels(QRect(QPoint(0, 0), templateSize)).size();
    setExtent(himetric(m_templateSize.width()), himetric(m_templateSize.height()));
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    resize(m_templateSize);
}

QString ZelvanView::progId() const
{
    return QStringLiteral("ZelvanQuilletObjects.%1.1").arg(className());
}

const StreamLayout& ZelvanView::streamLayout() const
{
    static const StreamLayout layout{{{"Top", VarType::I4}, {"Left", VarType::I4}, {"Enabled", VarType::Bool}}, {}};
    return layout;
}

void ZelvanView::setDataSource(QObject* source)
{
    rebind(source);
    pullState();
}

void ZelvanView::rebind(QObject* source)
{
    if (source && !source->metaObject()->inherits(m_kind))
        throw AutomationError(QStringLiteral("The data source of a %1 must be a %2.")
                                  .arg(className(), QString::fromLatin1(m_kind->className())),
                              progId(), HResult::TypeMismatch);
    if (m_source)
        disconnect(m_source.data(), nullptr, this, nullptr);
    m_source = source;
    if (source)
        connectEvents(source);
}

QVariant ZelvanView::sourceValue(const char* property) const
{
    return m_source ? m_source->property(property) : QVariant();
}

// Every change signal of the object but OnChangePrompt, and OnDeleted, reaches the view's handler of
// the same name; a signal named like a handler with a trailing digit that the view lacks (AeSelect's
// OnChangeValue1) reaches the handler without it.
void ZelvanView::connectEvents(QObject* source)
{
    const QMetaObject* from = source->metaObject();
    const QMetaObject* to = metaObject();
    for (int i = 0; i < from->methodCount(); ++i) {
        const QMetaMethod signal = from->method(i);
        if (signal.methodType() != QMetaMethod::Signal)
            continue;
        QByteArray name = signal.name();
        if (name == "OnChangePrompt" || !(name.startsWith("OnChange") || name == "OnDeleted"))
            continue;
        QByteArray signature = signal.methodSignature();
        int slot = to->indexOfSlot(signature.constData());
        if (slot < 0 && !name.isEmpty() && std::isdigit(static_cast<unsigned char>(name.back()))) {
            signature.remove(name.size() - 1, 1);
            slot = to->indexOfSlot(signature.constData());
        }
        if (slot >= 0)
            connect(source, signal, this, to->method(slot));
    }
}

void ZelvanView::setEnabledValue(bool value)
{
    m_enabled = value;
    setEnabled(value);
    applyReadOnlyLook();
}

void ZelvanView::setPromptText(const QString& text)
{
    m_prompt = text;
    showText(PromptLabelId, text);
}

void ZelvanView::OnChangePrompt(const QString& strPrompt)
{
    showText(PromptLabelId, strPrompt);
}

void ZelvanView::place(int id, QWidget* widget, const QRect& dlu)
{
    QRect geometry = toPixels(dlu);
    // Check boxes and radio buttons draw a wider mark than the templates allow for: never cut a caption.
    if (qobject_cast<QAbstractButton*>(widget))
        geometry.setWidth(std::max(geometry.width(), widget->sizeHint().width()));
    widget->setGeometry(geometry);
    m_controls.insert(id, widget);
}

QLabel* ZelvanView::addPromptLabel(const QRect& dlu)
{
    auto* label = addStatic(PromptLabelId, dlu, QStringLiteral("&") + QString::fromLatin1(m_kind->className()));
    // The label's "&" marks the access key of the first value control (the view itself when it has none).
    label->setBuddy(this);
    return label;
}

QLabel* ZelvanView::addStatic(int id, const QRect& dlu, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setLabelColour(label, QPalette::Active);
    place(id, label, dlu);
    return label;
}

QCheckBox* ZelvanView::addCheckSwitch(int id, const QRect& dlu, const QList<int>& dependents)
{
    auto* box = addCheckBox(id, dlu, QStringLiteral("&On"));
    connect(box, &QCheckBox::clicked, this, [this, id, dependents](bool checked) {
        showCheck(id, checked, dependents);
        if (m_source)
            m_source->setProperty("Check", checked);
    });
    return box;
}

QCheckBox* ZelvanView::addCheckBox(int id, const QRect& dlu, const QString& caption)
{
    auto* box = new QCheckBox(caption, this);
    place(id, box, dlu);
    return box;
}

QLineEdit* ZelvanView::addNumberEdit(int id, const QRect& dlu, const char* property, NumberText::Format format)
{
    auto* edit = new QLineEdit(this);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(id, edit, dlu);
    edit->installEventFilter(this);
    m_commits.insert(edit, Commit{property, format});
    return edit;
}

QWidget* ZelvanView::addTextEdit(int id, const QRect& dlu, bool multiLine)
{
    QWidget* edit = nullptr;
    if (multiLine) {
        // Lines wrap at the edit's width (a notice is one long line): read whole without scrolling sideways.
        auto* notes = new QPlainTextEdit(this);
        notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        notes->setTabChangesFocus(true);
        notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        edit = notes;
    } else {
        edit = new QLineEdit(this);
    }
    place(id, edit, dlu);
    edit->installEventFilter(this);
    m_commits.insert(edit, Commit{});
    return edit;
}

// Buddy of the prompt label: the first control that takes the focus.
static QWidget* firstFocusable(const QHash<int, QWidget*>& controls, QWidget* fallback)
{
    QWidget* best = nullptr;
    for (auto it = controls.begin(); it != controls.end(); ++it)
        if (it.value()->focusPolicy() & Qt::TabFocus)
            if (!best || it.value()->geometry().x() < best->geometry().x())
                best = it.value();
    return best ? best : fallback;
}

bool ZelvanView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        const auto it = m_commits.constFind(watched);
        if (it != m_commits.constEnd())
            commit(static_cast<QWidget*>(watched), *it);
    }
    return QWidget::eventFilter(watched, event);
}

void ZelvanView::commit(QWidget* edit, const Commit& how)
{
    if (!m_source)
        return;
    if (!how.property) {
        // Text is committed whole, up to what a document can hold; a longer one is refused with its reason and
        // the edit shows the object's text again.
        auto* notes = qobject_cast<QPlainTextEdit*>(edit);
        const QString text = notes ? notes->toPlainText() : static_cast<QLineEdit*>(edit)->text();
        const MemberCall::Result put = MemberCall::put(m_source, QStringLiteral("Text"), text);
        if (put.ok())
            return;
        MessageService::show(put.error.description(), QStringLiteral("The text was not taken"), MessageService::Icon::Warning);
        const QString kept = m_source->property("Text").toString();
        notes ? notes->setPlainText(kept) : static_cast<QLineEdit*>(edit)->setText(kept);
        return;
    }
    // The stored value is the one shown: read, format, show and read the shown text again.
    using NumberText::Format;
    auto* line = static_cast<QLineEdit*>(edit);
    double value = NumberText::parse(line->text().left(NumberText::EditChars), how.format);
    if (how.format != Format::Integer)
        value = float(value);
    const QString shown = NumberText::format(value, how.format);
    line->setText(shown);
    const double stored = NumberText::parse(shown, how.format);
    if (how.format == Format::Integer)
        m_source->setProperty(how.property, qint32(stored));
    else
        m_source->setProperty(how.property, float(stored));
}

void ZelvanView::showNumber(int id, double value, NumberText::Format format)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control(id)))
        edit->setText(NumberText::format(value, format));
}

void ZelvanView::showText(int id, const QString& text)
{
    QWidget* widget = control(id);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
        if (id == PromptLabelId)
            label->setBuddy(firstFocusable(m_controls, this));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto* notes = qobject_cast<QPlainTextEdit*>(widget)) {
        notes->setPlainText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    }
}

void ZelvanView::showCheck(int id, bool checked, const QList<int>& dependents)
{
    if (auto* box = qobject_cast<QCheckBox*>(control(id))) {
        box->setChecked(checked);
        box->setText(checked ? QStringLiteral("&On") : QStringLiteral("&Off"));
    }
    for (int dependent : dependents) {
        QWidget* widget = control(dependent);
        widget->setEnabled(checked);
        if (qobject_cast<QLabel*>(widget))
            setLabelColour(widget, checked ? QPalette::Active : QPalette::Disabled);
    }
}

void ZelvanView::setOwnText(int id, const QString& text)
{
    m_ownTexts.insert(id, text);
    showText(id, text);
}

void ZelvanView::setReadOnlyLookControls(const QList<int>& ids)
{
    m_lookControls = ids;
    applyReadOnlyLook();
}

// Read-only: the text in the prompt label's colour on an unfilled background, in every state.
void ZelvanView::applyReadOnlyLook()
{
    const QColor text = control(PromptLabelId)->palette().color(QPalette::Active, QPalette::WindowText);
    for (int id : m_lookControls) {
        QWidget* widget = control(id);
        if (!widget)
            continue;
        if (m_enabled) {
            widget->setPalette(QPalette());
            continue;
        }
        QPalette palette = widget->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, text);
            if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
                palette.setColor(group, QPalette::Base, Qt::transparent);
        }
        widget->setPalette(palette);
    }
}
