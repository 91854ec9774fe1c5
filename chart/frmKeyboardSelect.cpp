/*
 * Builds the keyboard curve-portion panel and does its work. Initialize resets the axis and search
 * options, turns away a chart without a current trace and docks the panel. InternalShow clears the
 * boxes and loads the values of the current trace's X or Y column into m_values. Locate parses
 * both boundary boxes, searches m_values once per box, fills the two result lists and sets the
 * chart's curve select region from their current rows. Switching the axis clears everything and
 * reloads the column, and picking another result row sets the region again.
 */
#include "frmKeyboardSelect.h"

#include "AutomationError.h"
#include "Band.h"
#include "ChartControlLink.h"
#include "ChartSidePanels.h"
#include "CurvePointSearch.h"
#include "MessageService.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "modZelvanChart.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString BandName = QStringLiteral("KeyboardSelect");
const QString Caption = QStringLiteral("Select Portion of Curve");

// A number typed in the user's locale; "." is taken as well.
double typedNumber(const QString& text, bool* ok)
{
    // The user's locale is tried first and the C locale only when that fails. Text that neither
    // locale accepts gives 0.0 with *ok false.
    const QString trimmed = text.trimmed();
    double value = QLocale().toDouble(trimmed, ok);
    if (!*ok)
        value = QLocale::c().toDouble(trimmed, ok);
    return *ok ? value : 0.0;
}

// Column 0 holds the point number and column 1 its value, as fillResults fills them. Single
// selection leaves each list with at most one current row for resultChosen to read.
QTreeWidget* resultList(const QString& name, const QString& tip)
{
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setToolTip(tip);
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

frmKeyboardSelect::frmKeyboardSelect(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmKeyboardSelect"));
    setWindowTitle(Caption);
    cmdLocate = new QPushButton(QStringLiteral("&Locate"));
    cmdLocate->setToolTip(QStringLiteral("Locate the points on the curve closest to the boundaries"));
    cmdLocate->setDefault(true);
    frameAxis = new QGroupBox(QStringLiteral("Axis"));
    optXAxis = new QRadioButton(QStringLiteral("&X"));
    optXAxis->setToolTip(QStringLiteral("Use X Axis for Boundaries"));
    optYAxis = new QRadioButton(QStringLiteral("&Y"));
    optYAxis->setToolTip(QStringLiteral("Use Y Axis for Boundaries"));
    frameValues = new QGroupBox(QStringLiteral("Boundary Values"));
    lblLimit1 = new QLabel(QStringLiteral("# &1"));
    lblLimit2 = new QLabel(QStringLiteral("# &2"));
    txtBoundary1 = new QLineEdit;
    txtBoundary1->setAlignment(Qt::AlignRight);
    txtBoundary1->setToolTip(QStringLiteral("Value of first point to bound selection."));
    txtBoundary2 = new QLineEdit;
    txtBoundary2->setAlignment(Qt::AlignRight);
    txtBoundary2->setToolTip(QStringLiteral("Value of second point to bound selection."));
    lblLimit1->setBuddy(txtBoundary1);
    lblLimit2->setBuddy(txtBoundary2);
    txtUnits1 = new QLabel;
    txtUnits2 = new QLabel;
    frameOptions = new QGroupBox(QStringLiteral("Search Options"));
    chkLookForMultiples = new QCheckBox(QStringLiteral("Look for &multiple matches"));
    chkLookForMultiples->setToolTip(QStringLiteral("Allow multiple values to be found for cyclic style scans."));
    frameResults = new QGroupBox(QStringLiteral("Results"));
    lblPoint1 = new QLabel(QStringLiteral("Point #"));
    lblPoint2 = new QLabel(QStringLiteral("Point #"));
    lblValue1 = new QLabel(QStringLiteral("Value ()"));
    lblValue2 = new QLabel(QStringLiteral("Value ()"));
    lstResults1 = resultList(QStringLiteral("lstResults1"), QStringLiteral("List of Points Matching Boundary 1"));
    lstResults2 = resultList(QStringLiteral("lstResults2"), QStringLiteral("List of Points Matching Boundary 2"));
    // buildLayout places every control, so all of them must exist before it runs.
    buildLayout();

    connect(cmdLocate, &QPushButton::clicked, this, &frmKeyboardSelect::locate);
    // Both buttons report every toggle. axisChosen acts only on the one being turned on, so one
    // switch reloads the column once.
    connect(optXAxis, &QRadioButton::toggled, this, &frmKeyboardSelect::axisChosen);
    connect(optYAxis, &QRadioButton::toggled, this, &frmKeyboardSelect::axisChosen);
    connect(lstResults1, &QTreeWidget::itemSelectionChanged, this, &frmKeyboardSelect::resultChosen);
    connect(lstResults2, &QTreeWidget::itemSelectionChanged, this, &frmKeyboardSelect::resultChosen);
    connect(txtBoundary1, &QLineEdit::editingFinished, this, [this] { boundaryLeft(txtBoundary1); });
    connect(txtBoundary2, &QLineEdit::editingFinished, this, [this] { boundaryLeft(txtBoundary2); });
    // Return in a boundary box locates, as the panel's default button would in a dialog.
    for (QLineEdit* box : {txtBoundary1, txtBoundary2})
        connect(box, &QLineEdit::returnPressed, this, [this, box] {
            // The box is reformatted before locate parses it, so the search uses the value as it
            // is shown.
            boundaryLeft(box);
            locate();
        });
}

frmKeyboardSelect::~frmKeyboardSelect() = default;

void frmKeyboardSelect::buildLayout()
{
    auto* axisRow = new QHBoxLayout;
    auto* axisLayout = new QHBoxLayout(frameAxis);
    axisLayout->addWidget(optXAxis);
    axisLayout->addWidget(optYAxis);
    axisRow->addWidget(frameAxis, 1);
    axisRow->addWidget(cmdLocate);

    auto* values = new QGridLayout(frameValues);
    values->addWidget(lblLimit1, 0, 0);
    values->addWidget(txtBoundary1, 0, 1);
    values->addWidget(txtUnits1, 0, 2);
    values->addWidget(lblLimit2, 1, 0);
    values->addWidget(txtBoundary2, 1, 1);
    values->addWidget(txtUnits2, 1, 2);

    (new QVBoxLayout(frameOptions))->addWidget(chkLookForMultiples);

    auto* results = new QGridLayout(frameResults);
    results->addWidget(lblPoint1, 0, 0);
    results->addWidget(lblValue1, 0, 1);
    results->addWidget(lstResults1, 1, 0, 1, 2);
    results->addWidget(lblPoint2, 0, 2);
    results->addWidget(lblValue2, 0, 3);
    results->addWidget(lstResults2, 1, 2, 1, 2);

    auto* top = new QVBoxLayout;
    top->addLayout(axisRow);
    top->addWidget(frameOptions);
    top->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(frameValues);
    middle->addStretch();
    // The top layout is kept in m_layout because resizeEvent flips its direction.
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->addLayout(top);
    m_layout->addLayout(middle);
    m_layout->addWidget(frameResults, 1);
    for (QTreeWidget* list : {lstResults1, lstResults2})
        list->setColumnWidth(0, 60);
}

void frmKeyboardSelect::resizeEvent(QResizeEvent* event)
{
    // Wider than twice the height lays the groups side by side, otherwise one above the other. At
    // the 720 by 190 size hint, 720 > 380, so they sit side by side; at 300 by 400 they stack.
    m_layout->setDirection(width() > 2 * height() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QWidget::resizeEvent(event);
}

bool frmKeyboardSelect::Initialize(ZelvanChart* chart)
{
    try {
        // m_initialised is cleared first, so a refused or thrown call reports false unless the
        // check below has already passed.
        m_initialised = false;
        m_chart = chart;
        {
            // Signals are blocked so that resetting the axis to X does not run axisChosen here;
            // InternalShow does the clearing and loading later.
            const QSignalBlocker blockX(optXAxis), blockY(optYAxis);
            optXAxis->setChecked(true);
            optYAxis->setChecked(false);
        }
        chkLookForMultiples->setChecked(false);
        // A CurrentTrace() below zero is taken as no visible trace. The panel is then not docked,
        // but m_chart still keeps the chart.
        if (!chart || chart->CurrentTrace() < 0) {
            MessageService::show(QStringLiteral("There are no visible traces.  Please make at least one trace visible."),
                                 QStringLiteral("Unable to select curve region"), MessageService::Icon::Critical);
            return false;
        }
        m_initialised = true;
        ChartSidePanels::dock(*chart, BandName, Caption, this);
        return true;
    } catch (const std::exception& error) {
        MessageService::show(QString::fromUtf8(error.what()), QStringLiteral("Unable to initialize Keyboard Selection form"),
                             MessageService::Icon::Critical);
        // This is true only when the exception came from docking, after the trace check had
        // passed.
        return m_initialised;
    }
}

void frmKeyboardSelect::InternalShow()
{
    // Clearing and reloading at each showing keeps the searched values in step with the chart's
    // current trace and the chosen axis.
    ClearBoundaries();
    LoadActiveColumn();
    if (!m_chart)
        return;
    // The band is found by name; if the panel was never docked, nothing is shown.
    if (Band* band = ChartSidePanels::band(*m_chart, BandName)) {
        band->setVisible(true);
        ChartSidePanels::recalcLayout(*m_chart);
    }
}

void frmKeyboardSelect::InternalHide()
{
    if (!m_chart)
        return;
    Band* band = ChartSidePanels::band(*m_chart, BandName);
    // The chart's layout is recalculated only when the band was visible before.
    if (!band || !band->isVisible())
        return;
    band->setVisible(false);
    ChartSidePanels::recalcLayout(*m_chart);
}

void frmKeyboardSelect::ClearBoundaries()
{
    txtBoundary1->clear();
    txtBoundary2->clear();
    lstResults1->clear();
    lstResults2->clear();
}

void frmKeyboardSelect::LoadActiveColumn()
{
    // A chart with no traces returns before m_values is cleared, so the units and values from the
    // last load stay as they were.
    if (!m_chart || m_chart->traces()->Count() == 0)
        return;
    const bool xAxis = optXAxis->isChecked();
    const QString units = m_chart->axisObject(xAxis ? ZelvanAxis::X_AXIS : ZelvanAxis::Y_AXIS)->units();
    txtUnits1->setText(units);
    txtUnits2->setText(units);
    lblValue1->setText(QStringLiteral("Value (") + units + QLatin1Char(')'));
    lblValue2->setText(lblValue1->text());
    // A current trace without a table, or whose column lies outside it, leaves no values to search.
    m_values.clear();
    ZelvanTrace* trace = m_chart->traces()->item(m_chart->CurrentTrace());
    auto* table = trace ? qobject_cast<ZelvanTable*>(trace->DataSource()) : nullptr;
    if (!table)
        return;
    // A column outside the table leaves m_values empty, and so does a read that throws
    // AutomationError. Either way find then reports failure instead of searching.
    const int column = xAxis ? trace->XColumn() : trace->YColumn();
    try {
        if (column >= 0 && column < table->Columns())
            m_values = table->Column(column);
    } catch (const AutomationError&) {
        m_values.clear();
    }
}

void frmKeyboardSelect::axisChosen(bool checked)
{
    if (!checked)
        return;
    ClearBoundaries();
    LoadActiveColumn();
}

std::vector<int> frmKeyboardSelect::find(const QString& text, bool* ok) const
{
    // With multiple matches on, the search asks for the 3 nearest indices, for scans that pass a
    // value more than once; otherwise the result holds the single nearest index.
    const double v = typedNumber(text, ok);
    if (!*ok || m_values.isEmpty()) {
        *ok = false;
        return {};
    }
    if (chkLookForMultiples->isChecked())
        return CurvePointSearch::nearestPoints(m_values, v, 3);
    return {CurvePointSearch::nearestPoint(m_values, v)};
}

void frmKeyboardSelect::fillResults(QTreeWidget* list, const std::vector<int>& results)
{
    // Signals are blocked so that adding rows and setting the first one as current does not call
    // resultChosen while the other list is only half filled. locate calls it once both lists are
    // filled.
    const QSignalBlocker blocker(list);
    for (int index : results) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::number(index));
        // Each index from the search is looked up in m_values to show its value in engineering
        // format.
        item->setText(1, modZelvanChart::FormatEngineering(m_values[index]));
        item->setTextAlignment(1, Qt::AlignRight);
    }
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}

void frmKeyboardSelect::locate()
{
    // The lists are emptied before parsing, so a failed search leaves them empty. m_results1 and
    // m_results2 still hold the last successful search, but resultChosen finds no current row and
    // does nothing.
    lstResults1->clear();
    lstResults2->clear();
    bool ok1 = false, ok2 = false;
    const std::vector<int> results1 = find(txtBoundary1->text(), &ok1);
    const std::vector<int> results2 = find(txtBoundary2->text(), &ok2);
    // A boundary that is not a number, or a column without values, ends the search with the lists empty.
    if (!ok1 || !ok2 || results1.empty() || results2.empty())
        return;
    // The results are stored before filling because resultChosen maps a chosen row back through
    // these vectors to a point number.
    m_results1 = results1;
    m_results2 = results2;
    fillResults(lstResults1, m_results1);
    fillResults(lstResults2, m_results2);
    // Sets the region at once from each list's first row.
    resultChosen();
}

void frmKeyboardSelect::resultChosen()
{
    // Row positions index the result vectors. Example: rows 0 and 1, with m_results1 {12} and
    // m_results2 {40, 95}, give a region from point 12 to point 95.
    const int first = lstResults1->indexOfTopLevelItem(lstResults1->currentItem());
    const int second = lstResults2->indexOfTopLevelItem(lstResults2->currentItem());
    if (!m_chart || first < 0 || second < 0 || first >= int(m_results1.size()) || second >= int(m_results2.size()))
        return;
    m_chart->SetCurveSelectRegion(m_results1[size_t(first)], m_results2[size_t(second)]);
    // The region is only stored on the chart, so the control is repainted to show it.
    m_chart->link().repaint();
}

void frmKeyboardSelect::boundaryLeft(QLineEdit* box)
{
    // An empty box stays empty, so clearing a boundary is not turned into 0.
    if (box->text().isEmpty())
        return;
    bool ok = false;
    const double value = typedNumber(box->text(), &ok);
    // Text that does not parse is replaced by a formatted 0 instead of staying as typed.
    box->setText(modZelvanChart::FormatEngineering(ok ? value : 0.0));
}
