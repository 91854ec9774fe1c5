#include "ZelvanGrid.h"

#include "AutomationError.h"
#include "ByteStream.h"
#include "ClassRegistry.h"
#include "DocumentHost.h"
#include "DocumentStream.h"
#include "GridModel.h"
#include "MessageService.h"
#include "OptionsGrid.h"
#include "PageQuadrant.h"
#include "PrintSurface.h"
#include "PropertyBag.h"
#include "SelectionText.h"
#include "ZelvanTable.h"
#include "frmPrint.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

const QString ZelvanGrid::ProgId = QStringLiteral("ZelvanOrvalis.ZelvanGrid");
const QString ZelvanGrid::ControlProgId = QStringLiteral("VSFlexGrid.VSFlexGridL");

void registerGridClasses()
{
    static const ClassRegistration registration{
        {ZelvanGrid::ProgId + QStringLiteral(".1"), ZelvanGrid::ProgId,
         QUuid(QStringLiteral("{0b6e51c4-6a53-4f0e-9d36-3a5d1f4f0a11}")), [] { return new ZelvanGrid; }},
        {ZelvanGrid::ControlProgId + QStringLiteral(".1"), ZelvanGrid::ControlProgId,
         QUuid(QStringLiteral("{0b6e51c4-6a53-4f0e-9d36-3a5d1f4f0a12}")), [] { return new GridControl; }}};
}

namespace {
const struct GridRegistration
{
    GridRegistration() { registerGridClasses(); }
} gridRegistration;

// A grid of more rows or columns than its stored block may hold is refused before it is made.
void refuseBeyond(int count, int most, const char* what, const char* source)
{
    if (count > most)
        throw AutomationError(QStringLiteral("A grid holds at most %1 %2, header included; this one would hold %3.")
                                  .arg(most)
                                  .arg(QLatin1String(what))
                                  .arg(count),
                              QLatin1String(source));
}

// A script's one-dimensional array of texts (first index 0); false for anything else.
bool textList(const QVariant& value, QStringList& texts)
{
    if (value.metaType().id() == QMetaType::QStringList) {
        texts = value.toStringList();
        return true;
    }
    if (value.metaType().id() != QMetaType::QVariantList)
        return false;
    texts.clear();
    for (const QVariant& item : value.toList())
        texts << item.toString();
    return true;
}
} // namespace

GridControl::GridControl(QWidget* parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    updateHeaderLook();
}

int GridControl::rowCount() const { return m_model->rowCount(); }
int GridControl::columnCount() const { return m_model->columnCount(); }

QString GridControl::text(int row, int column) const { return m_model->text(row, column); }

void GridControl::setText(int row, int column, const QString& value) { m_model->setText(row, column, value); }

void GridControl::setSize(int rows, int columns) { m_model->setSize(rows, columns); }

void GridControl::showTable(ZelvanTable* table) { m_model->showTable(table); }

void GridControl::clearTexts() { m_model->clearTexts(); }

void GridControl::copyFrom(const GridControl& other)
{
    m_model->copyFrom(*other.m_model);
    if (columnCount() > 0) {
        setColumnHidden(0, other.isColumnHidden(0));
        setColumnWidth(0, other.columnWidth(0));
    }
}

void GridControl::setCurrentCell(int row, int column) { setCurrentIndex(m_model->index(row, column)); }

void GridControl::setRangeSelected(const QTableWidgetSelectionRange& range, bool select)
{
    const QItemSelection cells(m_model->index(range.topRow(), range.leftColumn()),
                               m_model->index(range.bottomRow(), range.rightColumn()));
    selectionModel()->select(cells, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QList<QTableWidgetSelectionRange> GridControl::selectedRanges() const
{
    QList<QTableWidgetSelectionRange> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        ranges << QTableWidgetSelectionRange(range.top(), range.left(), range.bottom(), range.right());
    return ranges;
}

void GridControl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
}

void GridControl::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        updateHeaderLook();
}

void GridControl::updateHeaderLook()
{
    QFont bold = font();
    bold.setBold(true);
    m_model->setHeaderLook(bold, palette().button());
}

QString GridControl::selectionText() const
{
    return ::selectionText(selectedRanges(), [this](int r, int c) { return text(r, c); });
}

void GridControl::pasteText(const QString& value)
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    const int top = ranges.isEmpty() ? std::max(0, currentIndex().row()) : ranges.first().topRow();
    const int left = ranges.isEmpty() ? std::max(0, currentIndex().column()) : ranges.first().leftColumn();
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int r = 0; r < lines.size() && top + r < rowCount(); ++r) {
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        for (int c = 0; c < cells.size() && left + c < columnCount(); ++c)
            setText(top + r, left + c, cells[c]);
    }
}

void GridControl::copySelection() const
{
    QApplication::clipboard()->setText(selectionText());
}

void GridControl::paste()
{
    pasteText(QApplication::clipboard()->text());
}

QMenu* GridControl::contextMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("mnuGrid"));
        m_menu->addAction(QStringLiteral("&Print"), this, &GridControl::printPreview)->setObjectName(QStringLiteral("miGridPrint"));
        m_menu->addAction(QStringLiteral("&Copy"), this, &GridControl::copySelection)->setObjectName(QStringLiteral("miCopy"));
    }
    return m_menu;
}

void GridControl::contextMenuEvent(QContextMenuEvent* event)
{
    contextMenu()->popup(event->globalPos());
}

void GridControl::printPreview()
{
    if (m_printHandler) {
        m_printHandler();
        return;
    }
    frmPrint dialog(this);
    PrintSurface& surface = dialog.VPrinter();
    surface.StartDoc();
    renderPages(surface);
    surface.EndDoc();
    dialog.showModal();
}

void GridControl::renderPages(PrintSurface& surface) const
{
    // Drawn in the surface's device units (96 per inch, as the grid's own pixels), cell by cell, so the pages
    // hold text and lines rather than a picture of the screen.
    const double dx = surface.twipsPerDeviceUnitX(), dy = surface.twipsPerDeviceUnitY();
    const QRect area = surface.printableArea();
    const QRectF page(area.left() / dx, area.top() / dy, (area.right() - area.left()) / dx, (area.bottom() - area.top()) / dy);
    const int rows = rowCount(), columns = columnCount();
    if (rows == 0 || columns == 0)
        return;
    if (page.width() < 1 || page.height() < 2)
        throw std::runtime_error("the page has no printable area");
    const auto widthOf = [&](int c) { return std::min<double>(columnWidth(c), page.width()); };
    const auto heightOf = [&](int r) { return std::clamp<double>(rowHeight(r), 1.0, page.height() / 2); };
    const bool headerColumn = !isColumnHidden(0) && columnWidth(0) > 0;
    const double headerWidth = headerColumn ? std::min(widthOf(0), page.width() / 2) : 0.0;

    // The columns after the header column, in bands that fit beside it.
    QList<QList<int>> bands;
    for (int c = 1; c < columns; ++c) {
        if (isColumnHidden(c) || columnWidth(c) <= 0)
            continue;
        double used = headerWidth;
        if (!bands.isEmpty())
            for (int b : std::as_const(bands.last()))
                used += widthOf(b);
        if (bands.isEmpty() || used + widthOf(c) > page.width())
            bands.append(QList<int>());
        bands.last().append(c);
    }
    if (bands.isEmpty()) {
        if (!headerColumn)
            return; // no column is shown: nothing to print
        bands.append(QList<int>()); // the header column alone
    }

    QFont bold = font();
    bold.setBold(true);
    const QColor headerFill(232, 232, 232);
    bool firstPage = true;
    const auto newPage = [&]() -> QPainter& {
        if (!firstPage)
            surface.NewPage();
        firstPage = false;
        QPainter* painter = PrintSurface::painterOf(surface.deviceContext());
        if (!painter)
            throw std::runtime_error("the printer has no page to draw on");
        return *painter;
    };
    const auto drawCell = [&](QPainter& painter, const QRectF& cell, int r, int c) {
        const bool header = r == 0 || c == 0;
        painter.setPen(QPen(QColor(160, 160, 160), 0));
        painter.setBrush(header ? QBrush(headerFill) : QBrush(Qt::NoBrush));
        painter.drawRect(cell);
        const QModelIndex index = model()->index(r, c);
        const QVariant alignment = model()->data(index, Qt::TextAlignmentRole);
        const Qt::Alignment align =
            alignment.isValid() ? Qt::Alignment(alignment.toInt()) : (Qt::AlignLeft | Qt::AlignVCenter);
        painter.setFont(header ? bold : font());
        painter.setPen(Qt::black);
        const QRectF inner = cell.adjusted(3, 1, -3, -1);
        painter.drawText(inner, int(align), painter.fontMetrics().elidedText(text(r, c), Qt::ElideRight, int(inner.width())));
    };

    for (const QList<int>& band : std::as_const(bands)) {
        int r = 1;
        do {
            QPainter& painter = newPage();
            double y = page.top();
            // The header row, then as many rows as the page holds (at least one).
            const auto drawRow = [&](int row) {
                const double h = heightOf(row);
                double x = page.left();
                if (headerColumn) {
                    drawCell(painter, QRectF(x, y, headerWidth, h), row, 0);
                    x += headerWidth;
                }
                for (int c : band) {
                    drawCell(painter, QRectF(x, y, widthOf(c), h), row, c);
                    x += widthOf(c);
                }
                y += h;
            };
            drawRow(0);
            bool placed = false;
            while (r < rows && (!placed || y + heightOf(r) <= page.bottom())) {
                drawRow(r++);
                placed = true;
            }
        } while (r < rows);
    }
}

void GridControl::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_C || event->key() == Qt::Key_X || event->key() == Qt::Key_Insert)) {
        copySelection(); // cutting copies and leaves the cells
        return;
    }
    if ((mods == Qt::ControlModifier && event->key() == Qt::Key_V) || (mods == Qt::ShiftModifier && event->key() == Qt::Key_Insert)) {
        paste();
        return;
    }
    QTableView::keyPressEvent(event);
}

ZelvanGrid::ZelvanGrid(QObject* parent) : QObject(parent), m_grid(new GridControl), m_offscreen(m_grid)
{
    m_grid->setPrintHandler([this] { Print(); });
}

ZelvanGrid::~ZelvanGrid()
{
    if (m_grid && m_grid != m_offscreen)
        m_grid->setPrintHandler(nullptr); // the page's control outlives the page object
    delete m_offscreen;
}

void ZelvanGrid::autoSize()
{
    if (m_grid)
        m_grid->resizeColumnsToContents();
}

void ZelvanGrid::applyFont(const OptionsGrid& options)
{
    QFont font = m_grid->font();
    font.setFamily(options.FontName());
    font.setBold(options.FontBold());
    try {
        const int points = options.FontSize();
        if (points > 0)
            font.setPointSizeF(points);
    } catch (const AutomationError&) {
        // a size that is no number leaves the control's size
    }
    font.setItalic(options.FontItalic());
    m_grid->setFont(font);
}

void ZelvanGrid::setColHeaders(const QVariant& headers)
{
    QStringList texts;
    if (!m_grid || !textList(headers, texts))
        return;
    refuseBeyond(int(texts.size()) + 1, MaxColumns, "columns", "Grid.ColHeaders");
    m_grid->setSize(std::max(m_grid->rowCount(), 1), std::max(m_grid->columnCount(), int(texts.size()) + 1));
    for (int k = 0; k < texts.size(); ++k)
        m_grid->setText(0, k + 1, texts[k]);
    autoSize();
}

void ZelvanGrid::setColFormats(const QVariant& formats)
{
    if (formats.metaType().id() != QMetaType::QVariantList)
        return;
    m_formats.clear();
    for (const QVariant& value : formats.toList())
        if (m_formats.size() < Cols())
            m_formats << value.toInt();
}

void ZelvanGrid::setRowHeaders(const QVariant& headers)
{
    QStringList texts;
    if (!m_grid)
        return;
    if (!textList(headers, texts)) {
        m_grid->setColumnHidden(0, true);
        return;
    }
    refuseBeyond(int(texts.size()) + 1, MaxRows, "rows", "Grid.RowHeaders");
    m_grid->setSize(std::max(m_grid->rowCount(), int(texts.size()) + 1), std::max(m_grid->columnCount(), 1));
    for (int k = 0; k < texts.size(); ++k)
        m_grid->setText(k + 1, 0, texts[k]);
    m_grid->setColumnHidden(0, false);
    m_grid->resizeColumnToContents(0);
}

void ZelvanGrid::setDataSource(QObject* source)
{
    if (!source)
        return;
    m_source = source;
    auto* table = qobject_cast<ZelvanTable*>(source);
    if (!table || !table->isInitialized() || !m_grid) {
        stopScriptRun();
        throw AutomationError(QStringLiteral("Table object required."), QStringLiteral("Grid.DataSource"), 1);
    }
    refuseBeyond(table->Columns() + 1, MaxColumns, "columns", "Grid.DataSource");
    m_grid->showTable(table);
    autoSize();
}

void ZelvanGrid::Clear()
{
    if (!m_grid)
        return;
    m_grid->clearTexts();
    m_grid->setColumnHidden(0, true);
}

QString ZelvanGrid::TextMatrix(int Row, int Col) const
{
    if (!m_grid || Row < 0 || Col < 0 || Row >= m_grid->rowCount() || Col >= m_grid->columnCount())
        throw AutomationError(QStringLiteral("Subscript out of range"), QStringLiteral("Grid.TextMatrix"), 381);
    return m_grid->text(Row, Col);
}

int ZelvanGrid::Cols() const { return m_grid ? m_grid->columnCount() : 0; }
int ZelvanGrid::Rows() const { return m_grid ? m_grid->rowCount() : 0; }

int ZelvanGrid::ColWidth(int Col) const
{
    if (!m_grid || Col < 0 || Col >= m_grid->columnCount())
        return 0;
    const int pixels = m_grid->isColumnHidden(Col) ? 0 : m_grid->columnWidth(Col);
    return int(pixelsToTwips(pixels, m_grid->logicalDpiX()));
}

void ZelvanGrid::Render()
{
    PrintSurface* printer = m_previewPrinter;
    if (!printer || !m_grid)
        return;
    try {
        printer->StartDoc();
        m_grid->renderPages(*printer);
        printer->EndDoc();
    } catch (const std::exception&) {
        // The job is abandoned as a whole: nothing half laid out can be printed.
        printer->AbortDoc();
        MessageService::show(QStringLiteral("Unable to render document. (%1)").arg(5), QStringLiteral("Error in printing..."),
                             MessageService::Icon::Critical);
    }
}

void ZelvanGrid::Print()
{
    if (!m_grid)
        return;
    frmPrint dialog(m_grid->window());
    m_previewPrinter = &dialog.VPrinter();
    dialog.setOwner(this);
    Render();
    dialog.showModal();
    m_previewPrinter = nullptr;
}

void ZelvanGrid::Initialize(QObject* cControl)
{
    auto* control = qobject_cast<GridControl*>(cControl);
    if (!control || control == m_grid)
        return;
    if (m_grid && m_grid->columnCount() > 0)
        control->copyFrom(*m_grid);
    m_grid = control;
    control->setPrintHandler([this] { Print(); });
    connect(control, &GridControl::currentCellChanged, this, [this](int row, int column) {
        if (auto* host = dynamic_cast<DocumentHost*>(m_form.data()))
            host->setPositionCaptions(QStringLiteral("Col: %1").arg(column), QStringLiteral("Row: %1").arg(row));
    });
    delete m_offscreen;
    m_offscreen = nullptr;
    if (auto* host = dynamic_cast<DocumentHost*>(m_form.data()))
        if (const OptionsGrid* options = host->gridOptions())
            applyFont(*options);
    autoSize();
}

bool ZelvanGrid::writeBlock(ByteStream& stream) const
{
    PropertyBag bag;
    bag.write(QStringLiteral("Cols"), Cols());
    bag.write(QStringLiteral("Rows"), Rows());
    bag.write(QStringLiteral("ColWidth0"), ColWidth(0));
    bool ok = DocumentStream::writeBytes(stream, bag.toBytes());
    for (int c = 1; c < Cols(); ++c)
        ok = DocumentStream::writeText(stream, m_grid->text(0, c)) && ok;
    for (int r = 1; r < Rows(); ++r) // the row headers belong to the grid's own block too
        ok = DocumentStream::writeText(stream, m_grid->text(r, 0)) && ok;
    return ok;
}

void ZelvanGrid::readBlock(ByteStream& stream)
{
    if (!m_grid)
        throw AutomationError(QStringLiteral("The grid's block could not be read."), ProgId);
    const PropertyBag bag = PropertyBag::fromBytes(DocumentStream::readBytes(stream));
    const int cols = bag.read(QStringLiteral("Cols")).toInt();
    const int rows = bag.read(QStringLiteral("Rows")).toInt();
    if (cols < 0 || rows < 0 || cols > MaxColumns || rows > MaxRows)
        throw AutomationError(QStringLiteral("The grid's block could not be read."), ProgId);
    m_grid->setSize(rows, cols);
    const int width = bag.read(QStringLiteral("ColWidth0")).toInt();
    for (int c = 1; c < cols; ++c)
        m_grid->setText(0, c, DocumentStream::readText(stream));
    for (int r = 1; r < rows; ++r)
        m_grid->setText(r, 0, DocumentStream::readText(stream));
    autoSize();
    // The header column keeps the width it was saved with (0 hides it).
    if (cols > 0) {
        m_grid->setColumnHidden(0, width == 0);
        if (width > 0)
            m_grid->setColumnWidth(0, twipsToPixels(width, m_grid->logicalDpiX()));
    }
}

namespace {

QIODevice* streamDevice(QObject* stream)
{
    auto* device = qobject_cast<QIODevice*>(stream);
    if (!device)
        throw AutomationError(QStringLiteral("The grid's block could not be read."), ZelvanGrid::ProgId);
    return device;
}

} // namespace

void ZelvanGrid::WriteToStream(QObject* TheStream) const
{
    ByteStream stream(streamDevice(TheStream));
    if (!writeBlock(stream))
        throw AutomationError(QStringLiteral("The grid's block could not be written (%1).").arg(stream.writeFailure()), ProgId);
}

void ZelvanGrid::ReadFromStream(QObject* TheStream)
{
    ByteStream stream(streamDevice(TheStream));
    readBlock(stream);
}

void ZelvanGrid::stopScriptRun() const
{
    if (auto* host = dynamic_cast<DocumentHost*>(m_form.data()))
        host->stopScriptRun();
}
