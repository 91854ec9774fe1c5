/*
 * Runs the modal trace-label editor. The constructor lays out a list of rows, a label field and
 * Apply, Ok and Cancel buttons. showEvent refills the rows from the chart's traces, and apply
 * writes each row back to its trace. The rows hold the working copy: the line edit writes into the
 * current row as it is typed, and only apply touches the chart. A trace with a Y2 column gets a
 * second row, so one trace number can appear on two rows, one for each axis.
 */
#include "dlgLegendText.h"

#include "MessageRecord.h"
#include "ZelvanChart.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Column positions in a row: the 1-based trace number, the text "Y" or "Y2", and the label text.
enum RowColumn { TraceColumn = 0, AxisColumn = 1, TextColumn = 2 };
}

dlgLegendText::dlgLegendText(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Edit Trace Labels"));
    setObjectName(QStringLiteral("dlgLegendText"));
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);
    lstTraces = new QTreeWidget;
    lstTraces->setObjectName(QStringLiteral("lstTraces"));
    lstTraces->setColumnCount(3);
    lstTraces->setHeaderLabels({QStringLiteral("Trace"), QStringLiteral("Axis"), QStringLiteral("Label")});
    lstTraces->setRootIsDecorated(false);
    lstTraces->setSelectionMode(QAbstractItemView::SingleSelection);
    lblLegendText = new QLabel(QStringLiteral("Trace &Label"));
    txtLegendText = new QLineEdit;
    lblLegendText->setBuddy(txtLegendText);
    cmdApply = new QPushButton(QStringLiteral("&Apply"));
    cmdOk = new QPushButton(QStringLiteral("&Ok"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"));
    cmdOk->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstTraces, 1);
    layout->addWidget(lblLegendText);
    layout->addWidget(txtLegendText);
    layout->addLayout(buttons);
    resize(420, 300);

    connect(lstTraces, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The line edit's signals are blocked while it loads a row's text, so loading does not run
        // the textChanged handler back into the row.
        const QSignalBlocker blocker(txtLegendText);
        txtLegendText->setText(item ? item->text(TextColumn) : QString());
    });
    // Typing edits only the current row; nothing reaches a trace before apply.
    connect(txtLegendText, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (QTreeWidgetItem* item = lstTraces->currentItem())
            item->setText(TextColumn, text);
    });
    connect(cmdApply, &QPushButton::clicked, this, &dlgLegendText::apply);
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        m_wasCanceled = false;
        apply();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_wasCanceled = true;
        reject();
    });
}

ZelvanChart* dlgLegendText::TheChart() const { return m_chart; }
void dlgLegendText::setTheChart(ZelvanChart* chart) { m_chart = chart; }

void dlgLegendText::editTraceLabels(ZelvanChart& chart, QWidget* parent)
{
    // Without a display nobody could answer a modal dialog: the command changes nothing.
    if (!MessageRecord::hasDisplay())
        return;
    // The dialog lives on this stack frame. exec blocks until Ok or Cancel, and showEvent fills
    // the rows.
    dlgLegendText dialog(parent);
    dialog.setTheChart(&chart);
    dialog.exec();
}

void dlgLegendText::showEvent(QShowEvent* event)
{
    // Refilling on every show picks up traces added or relabelled since the dialog was built;
    // edits that were never applied are lost when this runs.
    fillList();
    QDialog::showEvent(event);
}

void dlgLegendText::fillList()
{
    lstTraces->clear();
    if (!m_chart)
        return;
    const QList<ZelvanTrace*>& traces = m_chart->traces()->list();
    // i counts from 1 to match the number shown in the Trace column. For example, two traces where
    // the second has a Y2 column give the rows 1/Y, 2/Y and 2/Y2.
    for (int i = 1; i <= traces.size(); ++i) {
        const ZelvanTrace* trace = traces[i - 1];
        new QTreeWidgetItem(lstTraces, {QString::number(i), QStringLiteral("Y"), trace->LegendText()});
        if (trace->Y2Column() != -1)
            new QTreeWidgetItem(lstTraces, {QString::number(i), QStringLiteral("Y2"), trace->LegendTextY2()});
    }
    // The first row is made current so the label field shows its text straight away.
    if (lstTraces->topLevelItemCount() > 0)
        lstTraces->setCurrentItem(lstTraces->topLevelItem(0));
}

void dlgLegendText::apply()
{
    if (!m_chart)
        return;
    for (int row = 0; row < lstTraces->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = lstTraces->topLevelItem(row);
        // The trace is looked up again by the number in the row, so both rows of one trace reach
        // the same trace. The Axis text then picks which of its two labels receives the row's
        // text.
        ZelvanTrace* trace = m_chart->traces()->item(item->text(TraceColumn).toInt());
        if (!trace) // the trace left the chart while the dialog was open
            continue;
        if (item->text(AxisColumn) == QLatin1String("Y"))
            trace->setLegendText(item->text(TextColumn));
        else
            trace->setLegendTextY2(item->text(TextColumn));
    }
    // The chart is refreshed once, after all rows are written.
    m_chart->Refresh();
}
