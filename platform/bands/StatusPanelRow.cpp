#include "StatusPanelRow.h"
#include "StatusPanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QResizeEvent>

#include <algorithm>
#include <limits>

namespace {
// The room between two panels, as the status bar leaves between its items.
constexpr int PanelSpacing = 6;
}

StatusPanelRow::StatusPanelRow(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(PanelSpacing);
    setObjectName(QStringLiteral("statusPanels"));
}

void StatusPanelRow::addPanel(StatusPanel* panel)
{
    m_panels.push_back(panel);
    panel->m_row = this;
    m_layout->addWidget(panel->widget());
    refit();
}

QSize StatusPanelRow::minimumSizeHint() const { return {0, QWidget::minimumSizeHint().height()}; }

// The row's new size hint (a caption's lines, a panel shown or given way) reaches the bar at once, as it did when the
// panels stood in the bar itself: the bar takes its new height in the same round of layout requests.
bool StatusPanelRow::event(QEvent* event)
{
    const bool done = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest && parentWidget()) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(parentWidget(), &request);
    }
    return done;
}

void StatusPanelRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refit();
}

int StatusPanelRow::takenWidth(const std::vector<StatusPanel*>& shown) const
{
    int taken = 0;
    for (const StatusPanel* p : shown)
        taken += p->neededWidth();
    return taken + PanelSpacing * std::max(0, int(shown.size()) - 1);
}

void StatusPanelRow::refit()
{
    std::vector<StatusPanel*> shown;
    for (StatusPanel* p : m_panels)
        if (p->isVisible())
            shown.push_back(p);
    const int room = contentsRect().width();
    // the panels with nothing to show, the last first
    for (auto p = shown.end(); p != shown.begin() && takenWidth(shown) > room;) {
        --p;
        if (!(*p)->isSpring() && (*p)->showsNothing())
            p = shown.erase(p);
    }
    // then the panels of least importance, all of one importance at once
    while (takenWidth(shown) > room) {
        int least = std::numeric_limits<int>::max();
        for (const StatusPanel* p : shown)
            if (!p->isSpring())
                least = std::min(least, p->importance());
        if (least == std::numeric_limits<int>::max())
            break; // springs alone: they cut their captions short
        std::erase_if(shown, [least](const StatusPanel* p) { return !p->isSpring() && p->importance() == least; });
    }
    for (StatusPanel* p : m_panels)
        p->widget()->setVisible(std::find(shown.begin(), shown.end(), p) != shown.end());
}
