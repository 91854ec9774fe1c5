#pragma once
// The fullest chart record a document may hold, for the tests and the benchmark that open one: every font the
// largest a record keeps and n text objects, each with the longest caption a record keeps (words of two- and
// three-byte characters, so the bound falls between characters), in boxes of the given size.

#include "ChartControlState.h"
#include "ChartStoredFont.h"

#include <QFont>

inline void fillWithLargestTexts(ChartControlState& state, int objects, QPoint box)
{
    QFont largest(QStringLiteral("DejaVu Sans"));
    largest.setPointSizeF(ChartStoredFont::MostPoints);
    state.chartFont = largest;
    state.titleFonts.fill(largest);
    ChartAnnotationLine text;
    text.kind = ChartAnnotationLine::Kind::Text;
    QString words;
    while (words.toUtf8().size() + 8 <= ChartControlState::MaxTextBytes)
        words += QStringLiteral("µA cm² ");
    text.caption = words;
    state.annotations.clear();
    for (int i = 0; i < objects; ++i) {
        text.start = QPoint(20 + i % 600, 20 + i % 400);
        text.end = text.start + box;
        state.annotations.push_back(text);
    }
}
