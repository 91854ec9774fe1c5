#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidgetSelectionRange>

// The text of the first selected block as the clipboard takes it: cells split by tabs, rows by CR LF; empty
// when nothing is selected. cellText(row, column) gives the text of one cell.
template <typename CellText>
QString selectionText(const QList<QTableWidgetSelectionRange>& ranges, CellText cellText)
{
    if (ranges.isEmpty())
        return QString();
    const QTableWidgetSelectionRange& range = ranges.first();
    QStringList lines;
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        QStringList cells;
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
            cells << cellText(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}
