#include "DocumentReport.h"

#include "MemberCall.h"
#include "PageQuadrant.h"
#include "PrintSurface.h"
#include "ZelvanGrid.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"

#include <QFontMetricsF>
#include <QMetaMethod>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr double Gap = 10;         // device units (1/96 inch) between blocks
constexpr double CellPadding = 6;  // left and right of a cell's text
constexpr double ChartRatio = 0.62; // a chart's height to its width
constexpr double LeastTablePoints = 6.5;

bool hasMethod(const QObject* object, const char* name)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i)
        if (meta->method(i).name() == name)
            return true;
    return false;
}

// The notes a view shows (a multi-line text), or null for a view of anything else.
QObject* notesOf(QObject* view)
{
    QObject* source = view->property("DataSource").value<QObject*>();
    return source && source->inherits("ZelvanNotes") ? source : nullptr;
}

} // namespace

DocumentReport::DocumentReport(PrintSurface& surface, const QString& documentName)
    : m_surface(surface), m_name(documentName)
{
    m_headingFont = QFont(QStringLiteral("DejaVu Sans"), 13, QFont::Bold);
    m_textFont = QFont(QStringLiteral("DejaVu Sans"), 8);
}

QPainter& DocumentReport::painter()
{
    QPainter* p = PrintSurface::painterOf(m_surface.deviceContext());
    if (!p)
        throw std::runtime_error("the sheet cannot be drawn on");
    return *p;
}

void DocumentReport::newSheet()
{
    m_surface.NewPage();
    ++m_sheet;
    m_surface.setFooter(QStringLiteral("Page %1").arg(m_sheet));
    m_y = m_area.top();
}

void DocumentReport::ensure(double height)
{
    if (m_y + height > m_area.bottom() && m_y > m_area.top())
        newSheet();
}

void DocumentReport::print(ZelvanPages& pages)
{
    m_surface.setOrientation(0);
    m_surface.StartDoc();
    m_surface.setHeaderFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    m_surface.setHeader(m_name);
    m_surface.setFooter(QStringLiteral("Page 1"));
    const QRect twips = m_surface.printableArea();
    const double ux = m_surface.twipsPerDeviceUnitX(), uy = m_surface.twipsPerDeviceUnitY();
    m_area = QRectF(twips.left() / ux, twips.top() / uy, twips.width() / ux, twips.height() / uy);
    m_y = m_area.top();
    for (int number = 1; number <= pages.Count(); ++number) {
        ZelvanPage* page = pages.Item(number);
        if (!page || !page->Objects())
            continue;
        // A document page begins a sheet of its own once the last one is more than half full.
        if (number > 1 && m_y > m_area.top() + m_area.height() / 2)
            newSheet();
        else if (number > 1)
            m_y += 2 * Gap;
        heading(page->Caption().isEmpty() ? page->Name() : page->Caption());
        // The page's objects from the top of the page down, left before right.
        std::vector<std::pair<QPointF, ZelvanObject*>> placed;
        for (ZelvanObject* entry : page->Objects()->entries()) {
            const auto where = page->placeOf(*entry, 10000, 10000);
            QPointF at = where ? QPointF(where->left, where->top) : QPointF(0, 0);
            if (!where) {
                QuadrantRect r;
                if (controlGeometry(entry->TheControl(), r))
                    at = QPointF(r.left, r.top);
            }
            placed.emplace_back(at, entry);
        }
        std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            return a.first.y() != b.first.y() ? a.first.y() < b.first.y() : a.first.x() < b.first.x();
        });
        for (const auto& [at, entry] : placed) {
            QObject* object = entry->TheObject();
            if (!object)
                continue;
            if (auto* g = qobject_cast<ZelvanGrid*>(object))
                grid(*g);
            else if (hasMethod(object, "InternalPrint"))
                chart(object);
            else if (QObject* source = notesOf(object))
                notes(source->property("Prompt").toString(), source->property("Text").toString());
            else if (auto* widget = qobject_cast<QWidget*>(entry->TheControl()))
                view(widget);
        }
    }
    m_surface.EndDoc();
}

void DocumentReport::heading(const QString& text)
{
    const QFontMetricsF metrics(m_headingFont);
    ensure(metrics.height() * 3); // never alone at the foot of a sheet
    QPainter& p = painter();
    p.setFont(m_headingFont);
    p.setPen(Qt::black);
    p.drawText(QRectF(m_area.left(), m_y, m_area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    m_y += metrics.height() + 2;
    p.drawLine(QPointF(m_area.left(), m_y), QPointF(m_area.right(), m_y));
    m_y += Gap;
}

void DocumentReport::note(const QString& text)
{
    QFont font = m_textFont;
    font.setItalic(true);
    const QFontMetricsF metrics(font);
    ensure(metrics.height());
    QPainter& p = painter();
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(m_area.left(), m_y, m_area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    m_y += metrics.height() + Gap;
}

void DocumentReport::notes(const QString& prompt, const QString& text)
{
    QFont bold = m_textFont;
    bold.setBold(true);
    const QFontMetricsF boldMetrics(bold), metrics(m_textFont);
    const double indent = std::min(m_area.width() / 4, boldMetrics.horizontalAdvance(prompt) + 2 * CellPadding);
    const double width = m_area.width() - indent;
    ensure(boldMetrics.height() + 2 * metrics.height());
    QPainter& p = painter();
    p.setPen(Qt::black);
    p.setFont(bold);
    p.drawText(QRectF(m_area.left(), m_y, indent, boldMetrics.height()), Qt::AlignLeft | Qt::AlignTop, prompt);
    // Line by line, each wrapped at the sheet's width, onto further sheets when long.
    p.setFont(m_textFont);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRectF box = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, line);
        const double height = std::max(box.height(), metrics.height());
        ensure(height);
        painter().setFont(m_textFont);
        painter().drawText(QRectF(m_area.left() + indent, m_y, width, height), Qt::TextWordWrap | Qt::AlignLeft, line);
        m_y += height;
    }
    m_y += Gap;
}

void DocumentReport::chart(QObject* chart)
{
    const double width = m_area.width();
    const double height = std::min(width * ChartRatio, m_area.height() * 0.6);
    ensure(height);
    const QRectF r(m_area.left(), m_y, width, height);
    const MemberCall::Result result =
        MemberCall::call(chart, QStringLiteral("InternalPrint"),
                         {m_surface.deviceContext(), int(std::lround(r.left())), int(std::lround(r.top())),
                          int(std::lround(r.right())), int(std::lround(r.bottom()))});
    if (!result.ok()) {
        note(QStringLiteral("(a chart that has nothing to draw)"));
        return;
    }
    m_y += height + Gap;
}

void DocumentReport::grid(ZelvanGrid& grid)
{
    const int rows = grid.Rows(), cols = grid.Cols();
    if (rows <= 0 || cols <= 0)
        return;
    // Columns whose every cell is empty (the row-number column of the grid control) are left out.
    std::vector<int> used;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            if (!grid.TextMatrix(r, c).trimmed().isEmpty()) {
                used.push_back(c);
                break;
            }
    if (used.empty())
        return;
    const int dataRows = rows - 1;
    const int shown = dataRows > WholeGridRows ? DataRowsShown : dataRows;
    std::vector<QStringList> cells;
    for (int r = 0; r <= shown; ++r) {
        QStringList row;
        for (int c : used)
            row << grid.TextMatrix(r, c);
        cells.push_back(row);
    }
    table(cells, dataRows - shown);
}

std::vector<std::vector<int>> DocumentReport::columnBlocks(const std::vector<double>& widths, double available)
{
    std::vector<std::vector<int>> blocks;
    if (widths.empty())
        return blocks;
    // Every block after the first repeats the first column, which names the rows.
    std::vector<int> block{0};
    double used = widths[0];
    for (int c = 1; c < int(widths.size()); ++c) {
        if (used + widths[std::size_t(c)] > available && block.size() > 1) {
            blocks.push_back(block);
            block = {0};
            used = widths[0];
        }
        block.push_back(c);
        used += widths[std::size_t(c)];
    }
    blocks.push_back(block);
    return blocks;
}

void DocumentReport::table(const std::vector<QStringList>& rows, int moreRows)
{
    if (rows.empty())
        return;
    const int columns = int(rows.front().size());
    QFont font = m_textFont;
    QFont bold = font;
    bold.setBold(true);
    std::vector<double> widths;
    const auto measure = [&] {
        const QFontMetricsF metrics(font), boldMetrics(bold);
        widths.assign(std::size_t(columns), 0);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns; ++c) {
                const double w = (r == 0 ? boldMetrics : metrics).horizontalAdvance(rows[r].value(c));
                widths[std::size_t(c)] = std::max(widths[std::size_t(c)], w + 2 * CellPadding);
            }
    };
    measure();
    // A table a little too wide takes a smaller font before it is split into blocks.
    double total = 0;
    for (double w : widths)
        total += w;
    if (total > m_area.width()) {
        const double size = std::max(LeastTablePoints, font.pointSizeF() * m_area.width() / total);
        font.setPointSizeF(size);
        bold.setPointSizeF(size);
        measure();
    }
    const QFontMetricsF metrics(font);
    const double rowHeight = metrics.height() + 4;
    for (const std::vector<int>& block : columnBlocks(widths, m_area.width())) {
        const auto drawRow = [&](std::size_t r) {
            QPainter& p = painter();
            p.setFont(r == 0 ? bold : font);
            p.setPen(Qt::black);
            double x = m_area.left();
            for (int c : block) {
                const double w = widths[std::size_t(c)];
                p.drawText(QRectF(x + CellPadding, m_y, w - 2 * CellPadding, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           rows[r].value(c));
                x += w;
            }
            m_y += rowHeight;
            if (r == 0) {
                p.setPen(QPen(Qt::black, 0.8));
                p.drawLine(QPointF(m_area.left(), m_y), QPointF(x, m_y));
            }
        };
        ensure(rowHeight * std::min<double>(double(rows.size()), 3));
        drawRow(0);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            if (m_y + rowHeight > m_area.bottom()) {
                newSheet();
                drawRow(0); // the heading again on the new sheet
            }
            drawRow(r);
        }
        m_y += Gap;
    }
    if (moreRows > 0)
        note(QStringLiteral("... and %1 more rows, in the document.").arg(moreRows));
}

void DocumentReport::view(QWidget* widget)
{
    const QSize size = widget->size();
    if (size.isEmpty())
        return;
    const double scale = std::min(1.0, m_area.width() / size.width());
    const double height = size.height() * scale;
    ensure(height);
    QPainter& p = painter();
    p.save();
    p.translate(m_area.left(), m_y);
    p.scale(scale, scale);
    widget->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    p.restore();
    m_y += height + 4;
}
