#pragma once
#include <QString>

// The peer of the open: the same file read with Qt's own text parsing (QTextStream lines, QString::split,
// QString::toDouble) into columns, shown in a plain QTableView over a minimal model beside a QCustomPlot
// graph of current against time, laid out and painted once, then destroyed. Throws on a file it cannot read.
void peerOpen(const QString& path, int expectedRows);
