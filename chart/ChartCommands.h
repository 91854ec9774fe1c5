#pragma once
#include <QList>
#include <QPoint>
#include <QString>

class ChartControl;
class ChartRendering;
class ZelvanChart;

// The chart's commands: the buttons of its selection tool bar (101 to 110, 1010, 1011), the context
// commands (1001 to 1009), the control's own commands (its zoom tool 29448 and the rest), and the right
// click that prepares the context menu. Every command marks the document changed; those that change the
// chart first take the document's undo snapshot. A failing step ends the command silently. The chart keeps
// one for its life: a right click sets the targets that the context commands then act on.
class ChartCommands
{
public:
    // What a right click on the user-drawn line answers: its popup "mnuAnnotation".
    static constexpr int AnnotationMenu = -1;

    explicit ChartCommands(ZelvanChart& chart) : m_chart(chart) {}

    // A click of command `id` (ChartCommandIds.h); the checked state of a toggle is the one after the
    // click. False when it is none of the chart's.
    bool run(int id);
    // Turns the user-drawn line into a line of the chart.
    void acceptUserLine();
    // A right click at a pixel of the control: sets the targets of the context commands; answers the
    // commands of the context menu for what lies there, in menu order (0 a separator).
    QList<int> rightButtonDown(QPoint pixel);
    // The control's own command `id` ran (29448 the zoom tool, after its state changed).
    void internalCommand(int id);

    int targetSeries() const { return m_targetSeries; }
    int targetPoint() const { return m_targetPoint; }
    int targetAxis() const { return m_targetAxis; }
    // The text of command 1006 as the last right click on a point set it.
    QString enablePointText() const { return m_enablePointText; }

private:
    void markDirty() const;
    void snapshot() const;
    bool checked(int id) const;
    ChartControl* control() const;
    ChartRendering* rendering() const;
    // The 1-based trace of the target series, or 0.
    int targetTrace() const;
    void selectTool(int id, int tool);
    void resetTools();
    void enableOrDisablePoints();
    void activateTrace(int trace);
    void toggleAxis(bool logarithmic);
    QString askTemplatePath(bool saving) const;
    void applyTemplate();
    void saveTemplate();

    ZelvanChart& m_chart;
    int m_targetSeries = -1;
    int m_targetPoint = -1;
    int m_targetAxis = 0;
    QString m_enablePointText;
};
