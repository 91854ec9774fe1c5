#pragma once
#include <QWidget>

#include <vector>

class QHBoxLayout;
class StatusPanel;

// The status panels of a window, in one row across its status bar. The bar lets the window be narrower than the
// panels at their widths; where the row is too narrow to show every panel at its width (a spring at its least
// width) beside the others, panels give way (hidden until the room is back) rather than being drawn over each
// other: first the panels with nothing to show, the last of them first, then the panels of least importance, all
// of one importance together. A spring never gives way: alone, it takes what room there is and cuts its caption
// short.
class StatusPanelRow : public QWidget
{
public:
    explicit StatusPanelRow(QWidget* parent = nullptr);

    void addPanel(StatusPanel* panel);
    // Decides again which panels give way (a panel's width, caption, importance or visibility changed).
    void refit();

    // The row asks for no width: it shows what its room holds.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width the panels shown take, their spacing included.
    int takenWidth(const std::vector<StatusPanel*>& shown) const;

    QHBoxLayout* m_layout;
    std::vector<StatusPanel*> m_panels;
};
