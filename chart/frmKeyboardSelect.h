#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class ZelvanChart;

// The chart's keyboard curve-portion panel, docked in the band "KeyboardSelect": the user types two boundary
// values of the current trace's X (or Y) column, Locate lists the point nearest to each (or the three nearest,
// for cyclic scans) and the chart's selected curve portion runs from the chosen point of the first list to the
// chosen point of the second.
class frmKeyboardSelect : public QWidget
{
    Q_OBJECT
public:
    explicit frmKeyboardSelect(QWidget* parent = nullptr);
    ~frmKeyboardSelect() override;

    // Resets the options and docks the panel (hidden); refuses a chart without a current trace with a message.
    bool Initialize(ZelvanChart* chart);
    // Clears the boundaries and lists, loads the active column and shows the band.
    void InternalShow();
    // Hides the band when it is shown.
    void InternalHide();

    // Docked along the bottom of a chart the panel lies its frames side by side; beside a chart, one above the other.
    QSize sizeHint() const override { return {720, 190}; }

    bool initialised() const { return m_initialised; }
    const QList<float>& values() const { return m_values; }
    // The Locate button's work.
    void locate();

    QPushButton* cmdLocate;
    QGroupBox* frameAxis;
    QRadioButton* optXAxis;
    QRadioButton* optYAxis;
    QGroupBox* frameValues;
    QLabel* lblLimit1;
    QLabel* lblLimit2;
    QLineEdit* txtBoundary1;
    QLineEdit* txtBoundary2;
    QLabel* txtUnits1;
    QLabel* txtUnits2;
    QGroupBox* frameOptions;
    QCheckBox* chkLookForMultiples;
    QGroupBox* frameResults;
    QLabel* lblPoint1;
    QLabel* lblPoint2;
    QLabel* lblValue1;
    QLabel* lblValue2;
    QTreeWidget* lstResults1;
    QTreeWidget* lstResults2;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void LoadActiveColumn();
    void ClearBoundaries();
    void axisChosen(bool checked);
    void resultChosen();
    void boundaryLeft(QLineEdit* box);
    std::vector<int> find(const QString& text, bool* ok) const;
    void fillResults(QTreeWidget* list, const std::vector<int>& results);

    class QBoxLayout* m_layout = nullptr;
    QPointer<ZelvanChart> m_chart;
    bool m_initialised = false;
    QList<float> m_values;
    std::vector<int> m_results1;
    std::vector<int> m_results2;
};
