#include "StatusPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

StatusPanel::StatusPanel(const QString& name, QWidget* frame)
    : m_name(name), m_frame(frame), m_label(new QLabel(frame)), m_layout(new QHBoxLayout(frame))
{
    m_layout->setContentsMargins(2, 0, 2, 0);
    m_layout->addWidget(m_label);
    m_frame->setObjectName(name);
}

QString StatusPanel::caption() const { return m_label->text(); }
void StatusPanel::setCaption(const QString& caption) { m_label->setText(caption); }

void StatusPanel::setWidth(int pixels)
{
    m_width = pixels;
    if (pixels > 0) {
        m_frame->setFixedWidth(pixels);
    } else {
        m_frame->setMinimumWidth(0);
        m_frame->setMaximumWidth(QWIDGETSIZE_MAX);
    }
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
