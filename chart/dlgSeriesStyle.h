#pragma once
#include "ChartTypes.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

// The series-style dialog of the chart control: chart type, marker shape, size and colour, line pattern,
// width and colour of one series.
class dlgSeriesStyle : public QDialog
{
    Q_OBJECT
public:
    explicit dlgSeriesStyle(const ChartSeriesStyle& style, QWidget* parent = nullptr);
    ChartSeriesStyle style() const;

    // Shows the dialog modally; true and the new style when the user pressed OK.
    static bool edit(ChartSeriesStyle& style, QWidget* parent);

private:
    void chooseColour(QPushButton* button, QColor& colour);

    ChartSeriesStyle m_style;
    QComboBox* m_gallery;
    QComboBox* m_shape;
    QSpinBox* m_size;
    QPushButton* m_colour;
    QComboBox* m_lineStyle;
    QSpinBox* m_width;
    QPushButton* m_lineColour;
};

// Names shown for chart types and marker shapes, by their stored numbers.
QString chartGalleryName(int gallery);
QString chartMarkerName(int shape);
