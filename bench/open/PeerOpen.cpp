/*
 * Reads the table of an older-dialect data file with Qt's text parsing and shows it. Lines are
 * skipped up to the one that starts with "CURVE\tTABLE". The next line names the columns and the
 * one after gives their units; each following tab-led line adds one value to every column. The
 * columns are moved into ColumnsModel, which a QTableView shows beside a QCustomPlot graph of T
 * against Im. The window is laid out and painted once, then destroyed when peerOpen returns.
 */
#include "PeerOpen.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QTableView>
#include <QTextStream>
#include <QWidget>
#include <qcustomplot.h>
#include <stdexcept>
#include <vector>

namespace {

// A flat, column-major model: a valid parent has no rows, and the row count is the first column's
// length, which matches every column because each line adds to all of them.
class ColumnsModel : public QAbstractTableModel
{
public:
    ColumnsModel(QStringList names, std::vector<std::vector<double>> columns)
        : m_names(std::move(names)), m_columns(std::move(columns))
    {
    }
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() || m_columns.empty() ? 0 : int(m_columns.front().size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_columns[size_t(index.column())][size_t(index.row())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Rows are numbered from 1, so section 0 shows 1; a section past the names shows an empty
        // string.
        return orientation == Qt::Horizontal ? QVariant(m_names.value(section)) : QVariant(section + 1);
    }
    const std::vector<double>& column(int c) const { return m_columns[size_t(c)]; }

private:
    QStringList m_names;
    std::vector<std::vector<double>> m_columns;
};

} // namespace

void peerOpen(const QString& path, int expectedRows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("the peer cannot read the file");
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Latin1);
    QString line;
    // When the marker is never found, reading ends at the end of the file, names stays empty, and
    // the check below throws.
    while (in.readLineInto(&line) && !line.startsWith(QLatin1String("CURVE\tTABLE"))) {
    }
    in.readLineInto(&line);
    // Skipping empty parts drops the empty field before the leading tab, so the first name is
    // "Pt".
    const QStringList names = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    in.readLineInto(&line); // units
    std::vector<std::vector<double>> columns(size_t(names.size()));
    for (auto& c : columns)
        c.reserve(size_t(expectedRows));
    // Rows stop at the first line that does not start with a tab, such as a trailing parameter
    // line. Field c+1 holds column c because of the leading tab, and a missing field reads as 0.
    while (in.readLineInto(&line) && line.startsWith(QLatin1Char('\t'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        for (size_t c = 0; c < columns.size(); ++c)
            columns[c].push_back(fields.value(int(c) + 1).toDouble());
    }
    if (columns.empty() || int(columns.front().size()) != expectedRows)
        throw std::runtime_error("the peer did not read every row");

    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* plot = new QCustomPlot(&window);
    auto* view = new QTableView(&window);
    auto* model = new ColumnsModel(names, std::move(columns));
    // The model is parented to the view, and the plot and view are parented to the window, so all
    // of them go when the window leaves scope.
    model->setParent(view);
    view->setModel(model);
    const int t = int(names.indexOf(QStringLiteral("T"))), im = int(names.indexOf(QStringLiteral("Im")));
    QCPGraph* graph = plot->addGraph();
    // The keys are passed as already sorted, since T rises row by row.
    graph->setData(QVector<double>(model->column(t).begin(), model->column(t).end()),
                   QVector<double>(model->column(im).begin(), model->column(im).end()), true);
    plot->rescaleAxes();
    layout->addWidget(plot, 1);
    layout->addWidget(view, 1);
    window.resize(1200, 800);
    window.show();
    // Layout and the first paint happen here; the window is destroyed on return.
    QApplication::processEvents(); // layout and the first paint
}
