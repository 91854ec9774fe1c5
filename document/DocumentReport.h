#pragma once
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

class PrintSurface;
class QPainter;
class ZelvanPages;
class ZelvanGrid;
class QWidget;
class QObject;

// The document's report: every page of the document in turn, under its caption, on portrait sheets: its
// charts printed through their own print into a rectangle of the sheet's width (drawn, not captured, so
// their texts stay texts), its grids as tables of text with every column (in groups across further blocks
// when they are too wide, the first column repeated) and every row (onto further sheets, the heading row
// repeated), the views of notes as their whole text wrapped at the sheet's width (a view's box would cut a long
// text), and its other views (parameters) drawn as they draw themselves. Long data grids print their
// first rows and say how many follow. The sheets carry the document's name above and the sheet number
// below. Throws std::runtime_error when the surface cannot be drawn on.
class DocumentReport
{
public:
    // Grids with more data rows than this are data, not results: they print their first DataRowsShown rows.
    static constexpr int WholeGridRows = 200;
    static constexpr int DataRowsShown = 20;

    DocumentReport(PrintSurface& surface, const QString& documentName);
    void print(ZelvanPages& pages);

    // A table of texts (row 0 the heading) laid out for a width: the columns of each block that fits it.
    static std::vector<std::vector<int>> columnBlocks(const std::vector<double>& widths, double available);

private:
    QPainter& painter();
    void newSheet();
    // Room of that height below the cursor, on a new sheet when this one has too little.
    void ensure(double height);
    void heading(const QString& text);
    void note(const QString& text);
    // Notes (a multi-line text) in full: the prompt, and beside it the text wrapped at the sheet's width.
    void notes(const QString& prompt, const QString& text);
    void chart(QObject* chart);
    void grid(ZelvanGrid& grid);
    void table(const std::vector<QStringList>& rows, int moreRows);
    void view(QWidget* widget);

    PrintSurface& m_surface;
    QString m_name;
    QRectF m_area; // the printable area in device units
    double m_y = 0;
    int m_sheet = 1;
    QFont m_headingFont;
    QFont m_textFont;
};
