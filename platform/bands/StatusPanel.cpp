#include "StatusPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

// The caption of a panel: draws as much of its text as the panel's width allows, ending in "…" when cut, and
// then offers the whole text as its tool tip. It asks for no more than the "…" as its least width, so a long
// text never widens the status bar or the window.
class StatusCaption : public QLabel
{
public:
    explicit StatusCaption(QWidget* parent) : QLabel(parent) {}

    void setCaption(const QString& text)
    {
        setText(text);
        refresh();
    }

    bool isElided() const { return m_elided; }

    QSize minimumSizeHint() const override
    {
        const QSize hint = QLabel::minimumSizeHint();
        return {text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(QChar(0x2026)), hint.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect box = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(box, int(alignment()) | Qt::TextSingleLine, shown);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }

private:
    void refresh()
    {
        const QString& whole = text();
        m_elided = !whole.isEmpty() && fontMetrics().horizontalAdvance(whole) > contentsRect().width();
        setToolTip(m_elided ? whole : QString());
    }

    bool m_elided = false;
};

StatusPanel::StatusPanel(const QString& name, QWidget* frame)
    : m_name(name), m_frame(frame), m_label(new StatusCaption(frame)), m_layout(new QHBoxLayout(frame))
{
    m_layout->setContentsMargins(2, 0, 2, 0);
    m_layout->addWidget(m_label);
    m_frame->setObjectName(name);
    m_label->setTextFormat(Qt::PlainText);
}

QString StatusPanel::caption() const { return m_label->text(); }
void StatusPanel::setCaption(const QString& caption) { m_label->setCaption(caption); }
bool StatusPanel::isCaptionElided() const { return m_label->isVisible() && m_label->isElided(); }

void StatusPanel::setWidth(int pixels)
{
    m_width = pixels;
    applySize();
}

void StatusPanel::setSpring(bool spring)
{
    m_spring = spring;
    applySize();
}

void StatusPanel::applySize()
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (m_spring) {
        m_frame->setMinimumWidth(std::max(m_width, 0));
        m_frame->setMaximumWidth(QWIDGETSIZE_MAX);
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
        policy.setHorizontalStretch(1);
    } else if (m_width > 0) {
        m_frame->setFixedWidth(m_width);
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
    } else {
        m_frame->setMinimumWidth(0);
        m_frame->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_frame->setSizePolicy(policy);
}

void StatusPanel::setVisible(bool visible)
{
    m_visible = visible;
    m_frame->setVisible(visible);
}

void StatusPanel::hostWidget(QWidget* widget)
{
    m_label->setVisible(widget == nullptr);
    if (widget)
        m_layout->addWidget(widget);
}
