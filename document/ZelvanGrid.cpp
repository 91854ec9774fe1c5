#include "ZelvanGrid.h"

#include "AutomationError.h"
#include "ByteStream.h"
#include "ClassRegistry.h"
#include "DocumentHost.h"
#include "DocumentStream.h"
#include "PageQuadrant.h"
#include "PropertyBag.h"
#include "ZelvanTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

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

GridControl::GridControl(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QString GridControl::text(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void GridControl::setText(int row, int column, const QString& value)
{
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        if (row == 0 || column == 0) {
            cell->setBackground(palette().button());
            QFont bold = cell->font();
            bold.setBold(true);
            cell->setFont(bold);
        }
        setItem(row, column, cell);
    }
    cell->setText(value);
}

void GridControl::setSize(int rows, int columns)
{
    setRowCount(std::max(0, rows));
    setColumnCount(std::max(0, columns));
}

QString GridControl::selectionText() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty())
        return QString();
    const QTableWidgetSelectionRange& range = ranges.first();
    QStringList lines;
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        QStringList cells;
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c)
            cells << text(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

void GridControl::pasteText(const QString& value)
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    const int top = ranges.isEmpty() ? std::max(0, currentRow()) : ranges.first().topRow();
    const int left = ranges.isEmpty() ? std::max(0, currentColumn()) : ranges.first().leftColumn();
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
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        QPainter painter(target);
        const QRectF page = target->pageRect(QPrinter::DevicePixel);
        const double scale = std::min(page.width() / width(), page.height() / height());
        painter.scale(scale, scale);
        render(&painter);
    });
    preview.exec();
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
    QTableWidget::keyPressEvent(event);
}

ZelvanGrid::ZelvanGrid(QObject* parent) : QObject(parent), m_grid(new GridControl), m_offscreen(m_grid) {}

ZelvanGrid::~ZelvanGrid()
{
    delete m_offscreen;
}

void ZelvanGrid::autoSize()
{
    if (m_grid)
        m_grid->resizeColumnsToContents();
}

void ZelvanGrid::setColHeaders(const QVariant& headers)
{
    QStringList texts;
    if (!m_grid || !textList(headers, texts))
        return;
    if (m_grid->columnCount() < texts.size() + 1)
        m_grid->setColumnCount(int(texts.size()) + 1);
    if (m_grid->rowCount() < 1)
        m_grid->setRowCount(1);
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
    if (m_grid->rowCount() < texts.size() + 1)
        m_grid->setRowCount(int(texts.size()) + 1);
    if (m_grid->columnCount() < 1)
        m_grid->setColumnCount(1);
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
    const int columns = table->Columns();
    const int rows = table->Rows();
    m_grid->setSize(rows + 1, columns + 1);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            m_grid->setText(r + 1, c + 1, QString::number(double(table->cell(c, r)), 'g', 7));
    autoSize();
}

void ZelvanGrid::Clear()
{
    if (!m_grid)
        return;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (QTableWidgetItem* cell = m_grid->item(r, c))
                cell->setText(QString());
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

void ZelvanGrid::Initialize(QObject* cControl)
{
    auto* control = qobject_cast<GridControl*>(cControl);
    if (!control || control == m_grid)
        return;
    if (m_grid && m_grid->columnCount() > 0) {
        control->setSize(m_grid->rowCount(), m_grid->columnCount());
        control->setColumnHidden(0, m_grid->isColumnHidden(0));
        for (int r = 0; r < m_grid->rowCount(); ++r)
            for (int c = 0; c < m_grid->columnCount(); ++c)
                if (m_grid->item(r, c))
                    control->setText(r, c, m_grid->text(r, c));
    }
    m_grid = control;
    connect(control, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (auto* host = dynamic_cast<DocumentHost*>(m_form.data()))
            host->setPositionCaptions(QStringLiteral("Col: %1").arg(column), QStringLiteral("Row: %1").arg(row));
    });
    delete m_offscreen;
    m_offscreen = nullptr;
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
    constexpr int MaxCells = 262144 + 1;
    if (cols < 0 || rows < 0 || cols > 32768 || rows > MaxCells)
        throw AutomationError(QStringLiteral("The grid's block could not be read."), ProgId);
    m_grid->setSize(rows, cols);
    const int width = bag.read(QStringLiteral("ColWidth0")).toInt();
    m_grid->setColumnHidden(0, width == 0);
    for (int c = 1; c < cols; ++c)
        m_grid->setText(0, c, DocumentStream::readText(stream));
    for (int r = 1; r < rows; ++r)
        m_grid->setText(r, 0, DocumentStream::readText(stream));
    autoSize();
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
        throw AutomationError(QStringLiteral("The grid's block could not be written."), ProgId);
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
