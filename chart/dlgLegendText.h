#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class ZelvanChart;

// The "Edit Trace Labels" dialog: one row per curve of the chart (trace number, "Y" or "Y2", legend text).
// The rows are a working copy; Apply and Ok give the traces the rows' texts and refresh the chart, Cancel
// closes without applying (texts applied before stay).
class dlgLegendText : public QDialog
{
    Q_OBJECT
public:
    explicit dlgLegendText(QWidget* parent = nullptr);

    // What the chart's command "&Edit Trace Labels" does after its undo snapshot: a new dialog on the chart,
    // shown modally (not at all without a display).
    static void editTraceLabels(ZelvanChart& chart, QWidget* parent = nullptr);

    ZelvanChart* TheChart() const;
    void setTheChart(ZelvanChart* chart);
    bool WasCanceled() const { return m_wasCanceled; }

    // Fills the list from the chart (done when the dialog is shown).
    void fillList();
    // Gives the traces the rows' texts and refreshes the chart.
    void apply();

    QTreeWidget* lstTraces;
    QLabel* lblLegendText;
    QLineEdit* txtLegendText;
    QPushButton* cmdApply;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<ZelvanChart> m_chart;
    bool m_wasCanceled = false;
};
