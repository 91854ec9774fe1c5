/*
 * Shows and edits one series' style in a modal form. The constructor copies the given
 * ChartSeriesStyle and sets each control from it. The colour buttons edit the copy's two colours
 * directly through CommonDialogService, and style() lays the combo and spin-box values back over
 * that copy. edit runs the dialog and writes the result into the caller's style only on OK, so
 * Cancel leaves it untouched even when colours were picked. The file also supplies the display
 * names for gallery and marker numbers.
 */
#include "dlgSeriesStyle.h"

#include "CommonDialogService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

namespace {

// These are the gallery numbers offered, in combo order; 5 and 7 are not among them.
const int Galleries[] = {1, 2, 3, 4, 6, 8};
// The array is indexed by marker shape number 0 to 10, so an entry's position is its stored value.
const char* const MarkerNames[] = {"None", "Rectangle", "Circle", "Triangle", "Diamond", "Marble",
                                   "Horizontal Line", "Vertical Line", "Cross", "Inverted Triangle", "Cube"};
// The array is indexed by line style number 0 to 4.
const char* const LineNames[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};

// Puts a 28×14 fill of the colour and its #rrggbb name on the button.
void paintSwatch(QPushButton* button, const QColor& colour)
{
    QPixmap swatch(28, 14);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    button->setText(colour.name());
}

} // namespace

QString chartGalleryName(int gallery)
{
    switch (gallery) {
    case 1: return QStringLiteral("Lines");
    case 2: return QStringLiteral("Bar");
    case 3: return QStringLiteral("Curve");
    case 4: return QStringLiteral("Marks");
    case 6: return QStringLiteral("Area");
    case 8: return QStringLiteral("Scatter");
    // Any number not in the list displays as Lines.
    default: return QStringLiteral("Lines");
    }
}

QString chartMarkerName(int shape)
{
    // A shape outside 0 to 10 gives an empty name rather than an error.
    return shape >= 0 && shape <= 10 ? QString::fromLatin1(MarkerNames[shape]) : QString();
}

dlgSeriesStyle::dlgSeriesStyle(const ChartSeriesStyle& style, QWidget* parent)
    : QDialog(parent), m_style(style), m_gallery(new QComboBox(this)), m_shape(new QComboBox(this)),
      m_size(new QSpinBox(this)), m_colour(new QPushButton(this)), m_lineStyle(new QComboBox(this)),
      m_width(new QSpinBox(this)), m_lineColour(new QPushButton(this))
{
    setWindowTitle(style.legendText.isEmpty() ? QStringLiteral("Series Style")
                                              : QStringLiteral("Series Style - ") + style.legendText);
    for (int g : Galleries)
        m_gallery->addItem(chartGalleryName(g), g);
    // findData returns -1 for a gallery that is not offered, such as 5. max turns that into index
    // 0 (Lines), so pressing OK would then store 1.
    m_gallery->setCurrentIndex(std::max(0, m_gallery->findData(style.gallery)));
    for (int s = 0; s <= 10; ++s)
        m_shape->addItem(chartMarkerName(s), s);
    // Shapes are added as 0 to 10 in order, so the shape number is also the combo index; the same
    // holds for line styles below.
    m_shape->setCurrentIndex(int(style.markerShape));
    m_size->setRange(0, 32);
    m_size->setValue(style.markerSize);
    for (int l = 0; l <= 4; ++l)
        m_lineStyle->addItem(QString::fromLatin1(LineNames[l]), l);
    m_lineStyle->setCurrentIndex(int(style.lineStyle));
    m_width->setRange(0, 32);
    m_width->setValue(style.lineWidth);
    // The colours have no control of their own; the swatch buttons show m_style's two colours.
    paintSwatch(m_colour, m_style.color);
    paintSwatch(m_lineColour, m_style.lineColor);
    // Each lambda hands chooseColour a reference into m_style, so a picked colour lands in the
    // copy at once.
    connect(m_colour, &QPushButton::clicked, this, [this] { chooseColour(m_colour, m_style.color); });
    connect(m_lineColour, &QPushButton::clicked, this, [this] { chooseColour(m_lineColour, m_style.lineColor); });

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Chart &type:"), m_gallery);
    form->addRow(QStringLiteral("&Marker:"), m_shape);
    form->addRow(QStringLiteral("Marker &size:"), m_size);
    form->addRow(QStringLiteral("&Colour:"), m_colour);
    form->addRow(QStringLiteral("&Line:"), m_lineStyle);
    form->addRow(QStringLiteral("Line &width:"), m_width);
    form->addRow(QStringLiteral("Line c&olour:"), m_lineColour);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void dlgSeriesStyle::chooseColour(QPushButton* button, QColor& colour)
{
    CommonDialogService::Request request;
    request.kind = CommonDialogService::Kind::Colour;
    request.title = QStringLiteral("Colour");
    request.colour = colour;
    const CommonDialogService::Answer answer = CommonDialogService::ask(request, this);
    // A cancelled or invalid answer leaves both the colour and its swatch as they were.
    if (answer.accepted && answer.colour.isValid()) {
        colour = answer.colour;
        paintSwatch(button, colour);
    }
}

ChartSeriesStyle dlgSeriesStyle::style() const
{
    // s starts from m_style, which already holds any picked colours and the legend text. Only the
    // combo and spin-box values are laid over it.
    ChartSeriesStyle s = m_style;
    s.gallery = m_gallery->currentData().toInt();
    s.markerShape = ChartMarkerShape(m_shape->currentData().toInt());
    s.markerSize = m_size->value();
    s.lineStyle = ChartLineStyle(m_lineStyle->currentData().toInt());
    s.lineWidth = m_width->value();
    return s;
}

bool dlgSeriesStyle::edit(ChartSeriesStyle& style, QWidget* parent)
{
    dlgSeriesStyle dialog(style, parent);
    // On anything but OK, the caller's style is not touched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    style = dialog.style();
    return true;
}
