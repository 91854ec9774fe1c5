/*
 * Carries out the chart control's own editing commands: series, background and plot colours,
 * palettes, gallery, marker and line-width changes, the axis dialog, and export to a file or the
 * clipboard. extendMenu hit-tests a right-click pixel and adds menu actions whose handlers call
 * back into these methods. Each change first asks the user through a dialog or a set responder,
 * and stops with false on cancel. Only after that does begin mark the document changed and take
 * its undo snapshot. The control is then changed, the chart's styles or colours are flagged, and a
 * repaint is requested.
 */
#include "ChartControlCommands.h"

#include "ChartControl.h"
#include "ChartPalette.h"
#include "ChartRendering.h"
#include "CommonDialogService.h"
#include "DocumentHost.h"
#include "MessageService.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanLines.h"
#include "ZelvanRegions.h"
#include "dlgSeriesStyle.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#ifdef ORVALIS_HAVE_SVG
#include <QSvgGenerator>
#endif
#include <algorithm>
#include <cmath>
#include <functional>

using namespace ChartControlCommandId;

namespace {

// Shared by every instance through a function-local static; it stays empty until setStyleResponder
// fills it.
ChartControlCommands::StyleResponder& styleResponder()
{
    static ChartControlCommands::StyleResponder responder;
    return responder;
}

// Shared like the style responder; when set, it answers every axis dialog.
ChartControlCommands::AxisResponder& axisResponder()
{
    static ChartControlCommands::AxisResponder responder;
    return responder;
}

// Without a display no dialog opens: it answers "cancelled".
bool headless()
{
    const QString platform = QGuiApplication::platformName();
    return !qobject_cast<QApplication*>(QCoreApplication::instance()) || platform == QLatin1String("offscreen")
        || platform == QLatin1String("minimal");
}

// Null when the chart's form is not a document host; begin then changes nothing.
DocumentHost* hostOf(const ZelvanChart& chart) { return dynamic_cast<DocumentHost*>(chart.TheForm()); }

// Indexed by axis number: 0 is Y, 1 is Y2, 2 is X, the same numbering that axisDialog and
// extendMenu use.
const char* const AxisNames[] = {"Y Axis", "Y2 Axis", "X Axis"};

// The axis dialog: range, step and a logarithmic scale of one axis.
bool askAxis(ChartControlCommands::AxisSettings& s, QWidget* parent)
{
    // A set responder replaces the dialog entirely, and its result is the answer.
    if (axisResponder())
        return axisResponder()(s);
    if (headless())
        return false;
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromLatin1(AxisNames[std::clamp(s.axis, 0, 2)]));
    auto* form = new QFormLayout(&dialog);
    const auto field = [&](double v) {
        // Each field shows the current value in the user's locale with up to 12 significant
        // digits.
        auto* edit = new QLineEdit(QLocale().toString(v, 'g', 12), &dialog);
        return edit;
    };
    QLineEdit* min = field(s.min);
    QLineEdit* max = field(s.max);
    QLineEdit* step = field(s.step);
    auto* log = new QCheckBox(QStringLiteral("&Logarithmic"), &dialog);
    log->setChecked(s.logarithmic);
    form->addRow(QStringLiteral("M&inimum:"), min);
    form->addRow(QStringLiteral("M&aximum:"), max);
    form->addRow(QStringLiteral("&Step (0 automatic):"), step);
    form->addRow(log);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Tries the user's locale first, then the C locale. For example, "1,5" in a German locale
    // gives 1.5, while "abc" or an infinite value keeps the previous setting.
    const auto number = [](const QLineEdit* e, double fallback) {
        bool ok = false;
        double v = QLocale().toDouble(e->text(), &ok);
        if (!ok)
            v = e->text().toDouble(&ok);
        return ok && std::isfinite(v) ? v : fallback;
    };
    s.min = number(min, s.min);
    s.max = number(max, s.max);
    // A negative step becomes 0, which the dialog labels as automatic.
    s.step = std::max(0.0, number(step, s.step));
    s.logarithmic = log->isChecked();
    return true;
}

bool askStyle(ChartSeriesStyle& style, QWidget* parent)
{
    if (styleResponder())
        return styleResponder()(style);
    if (headless())
        return false;
    return dlgSeriesStyle::edit(style, parent);
}

} // namespace

void ChartControlCommands::setStyleResponder(StyleResponder responder) { styleResponder() = std::move(responder); }
void ChartControlCommands::setAxisResponder(AxisResponder responder) { axisResponder() = std::move(responder); }

// Null when no control is linked; every command method checks for this first.
ChartControl* ChartControlCommands::control() const { return m_chart.link().control(); }

// Null when the chart's link is not a ChartRendering; setPalette then numbers traces from the
// series index.
ChartRendering* ChartControlCommands::rendering() const { return dynamic_cast<ChartRendering*>(&m_chart.link()); }

QWidget* ChartControlCommands::dialogParent() const
{
    ChartControl* c = control();
    return c ? c->widget() : nullptr;
}

// Runs only after the user has accepted, so a cancelled dialog leaves the document neither dirty
// nor with a new undo step.
void ChartControlCommands::begin() const
{
    if (DocumentHost* host = hostOf(m_chart)) {
        host->setDirty(true);
        host->saveUndoSnapshot();
    }
}

void ChartControlCommands::stylesChanged()
{
    m_chart.setStylesChanged(true);
    if (ChartControl* c = control())
        c->requestPaint();
}

void ChartControlCommands::coloursChanged()
{
    m_chart.setColorsChanged(true);
    if (ChartControl* c = control())
        c->requestPaint();
}

bool ChartControlCommands::changeColour(ColourTarget target, int series)
{
    ChartControl* c = control();
    // The series index is checked only for series colours; background and plot ignore it.
    if (!c || (target == ColourTarget::Series && (series < 0 || series >= c->seriesCount())))
        return false;
    CommonDialogService::Request request;
    request.kind = CommonDialogService::Kind::Colour;
    switch (target) {
    case ColourTarget::Series:
        request.title = QStringLiteral("Series Colour");
        request.colour = c->seriesStyle(series).color;
        break;
    case ColourTarget::Background:
        request.title = QStringLiteral("Background Colour");
        request.colour = c->backgroundColor();
        break;
    case ColourTarget::Plot:
        request.title = QStringLiteral("Plot Area Colour");
        request.colour = c->plotColorEnabled() ? c->plotColor() : c->backgroundColor();
        break;
    }
    const CommonDialogService::Answer answer = CommonDialogService::ask(request, dialogParent());
    if (!answer.accepted || !answer.colour.isValid())
        return false;
    begin();
    // The chosen colour is converted to RGB before it is stored.
    const QColor colour = answer.colour.toRgb();
    switch (target) {
    case ColourTarget::Series: {
        ChartSeriesStyle style = c->seriesStyle(series);
        style.color = colour;
        c->setSeriesStyle(series, style);
        break;
    }
    case ColourTarget::Background: c->setBackgroundColor(colour); break;
    case ColourTarget::Plot:
        c->setPlotColorEnabled(true);
        c->setPlotColor(colour);
        break;
    }
    coloursChanged();
    return true;
}

bool ChartControlCommands::setPalette(const QString& name)
{
    ChartControl* c = control();
    // An unknown palette name fails before begin, so nothing is recorded.
    if (!c || !ChartPalette::names().contains(name))
        return false;
    begin();
    c->setPaletteName(name);
    // Each series takes its trace's colour of the palette, the Y2 curve the one eight places on, as traces
    // take them when they are added.
    const ChartRendering* r = rendering();
    for (int s = 0; s < c->seriesCount(); ++s) {
        // The trace comes from the rendering's series-to-trace map when it has an entry for the
        // series; otherwise the series index plus 1 is used.
        const int trace = r && s < int(r->seriesTraceMap().size()) ? r->seriesTraceMap()[size_t(s)] : s + 1;
        ChartSeriesStyle style = c->seriesStyle(s);
        // Traces count from 1 and are wrapped into 16 colours. For example, trace 3 on Y2 gives (3
        // - 1 + 8) % 16 = 10, and trace 12 on Y2 gives 19 % 16 = 3; trace 0 is treated as 1.
        const int index = (std::max(trace, 1) - 1 + (style.axis == ChartAxis::Y2 ? 8 : 0)) % 16;
        style.color = c->paletteColor(index);
        c->setSeriesStyle(s, style);
    }
    coloursChanged();
    return true;
}

bool ChartControlCommands::seriesStyle(int id, int series)
{
    ChartControl* c = control();
    // Accepts only identifiers from FirstSeriesStyle to LastSeriesStyle, for a series the control
    // has.
    if (!c || series < 0 || series >= c->seriesCount() || id < FirstSeriesStyle || id > LastSeriesStyle)
        return false;
    ChartSeriesStyle style = c->seriesStyle(series);
    // Only SeriesStyle opens a dialog; every other identifier applies its change straight away.
    if (id == SeriesStyle && !askStyle(style, dialogParent()))
        return false;
    begin();
    switch (id) {
    case GalleryLines: style.gallery = int(ChartGallery::Lines); break;
    case GalleryBar: style.gallery = int(ChartGallery::Bar); break;
    case GalleryCurve: style.gallery = int(ChartGallery::Curve); break;
    case GalleryMarks: style.gallery = int(ChartGallery::Marks); break;
    case GalleryArea: style.gallery = int(ChartGallery::Area); break;
    case GalleryScatter: style.gallery = int(ChartGallery::Scatter); break;
    // Line width goes up to at most 32 and down to at least 0.
    case ThickerLine: style.lineWidth = std::min(style.lineWidth + 1, 32); break;
    case ThinnerLine: style.lineWidth = std::max(style.lineWidth - 1, 0); break;
    case SeriesStyle: break;
    default:
        // The remaining identifiers are markers: FirstMarker + 3 gives shape 3. A visible marker
        // whose size is below 1 is given size 2 so it can be seen.
        style.markerShape = ChartMarkerShape(id - FirstMarker);
        if (style.markerShape != ChartMarkerShape::None && style.markerSize < 1)
            style.markerSize = 2;
        break;
    }
    c->setSeriesStyle(series, style);
    stylesChanged();
    return true;
}

bool ChartControlCommands::axisDialog(int axis)
{
    ChartControl* c = control();
    if (!c || axis < 0 || axis > 2)
        return false;
    const ChartAxis a = ChartAxis(axis);
    AxisSettings s;
    s.axis = axis;
    s.min = c->axisMin(a);
    s.max = c->axisMax(a);
    s.step = c->axisStep(a);
    // The control stores a log axis as base 10 and a linear one as base 0; the dialog shows only
    // on or off.
    s.logarithmic = c->axisLogBase(a) == 10;
    if (!askAxis(s, dialogParent()))
        return false;
    begin();
    if (s.logarithmic && (s.min <= 0 || s.max <= 0)) {
        // A logarithmic axis needs positive ends: the refresh that follows the change finds them.
    } else {
        c->setAxisMin(a, s.min);
        c->setAxisMax(a, s.max);
    }
    c->setAxisStep(a, s.step);
    c->setAxisLogBase(a, s.logarithmic ? 10 : 0);
    // The chart's axes follow the control's bases; a change between linear and logarithmic ends the lines
    // and regions drawn on the old scale and the zoom, and renders again.
    bool changed = false;
    // Compares each chart axis with the control's new log setting. On any change the zoom tool is
    // turned off. Lines and regions are cleared only for X or Y changes, not for Y2. One refresh
    // follows after the loop.
    for (const int n : {ZelvanAxis::X_AXIS, ZelvanAxis::Y_AXIS, ZelvanAxis::Y2_AXIS}) {
        ZelvanAxis* chartAxis = m_chart.axisObject(n);
        const bool log = c->axisLogBase(ChartAxis(n)) == 10;
        if (!chartAxis || log == chartAxis->isLog())
            continue;
        chartAxis->setIsLog(log);
        if (n != ZelvanAxis::Y2_AXIS) {
            m_chart.lines()->Clear();
            m_chart.regions()->Clear();
        }
        c->setZoomTool(false);
        changed = true;
    }
    // Styles and colours are flagged even when no scale changed, so the next paint redraws with
    // the new range and step.
    m_chart.setColorsChanged(true);
    m_chart.setStylesChanged(true);
    if (changed)
        m_chart.InternalRefresh(false, true);
    c->requestPaint();
    return true;
}

std::optional<ChartExportFormat> ChartControlCommands::formatOfFile(const QString& fileName)
{
    // The suffix is matched ignoring case: "Plot.PDF" gives Pdf, "plot.bmp" gives Bitmap, and
    // "plot.jpg" gives no format.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("bmp"))
        return ChartExportFormat::Bitmap;
    if (suffix == QLatin1String("svg"))
        return ChartExportFormat::Picture;
    if (suffix == QLatin1String("pdf"))
        return ChartExportFormat::Pdf;
    return std::nullopt;
}

bool ChartControlCommands::exportChart(ChartExportFormat format, const QString& fileName, QString* why)
{
    // An empty file name sends a bitmap or picture to the clipboard. A PDF needs a file name and
    // otherwise fails with the default reason. why is written only on failure and only when it is
    // not null.
    ChartControl* c = control();
    if (!c)
        return false;
    QString failure = QStringLiteral("the chart could not be drawn");
    // A file written whole or not at all; failure says why not.
    const auto writeFile = [&](const std::function<bool(QIODevice&)>& write) {
        // QSaveFile writes into a temporary file and replaces the target only on commit; on
        // failure the target is left as it was.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            failure = file.errorString();
            return false;
        }
        if (!write(file) || !file.commit()) {
            failure = file.errorString().isEmpty() ? QStringLiteral("it could not be written") : file.errorString();
            return false;
        }
        return true;
    };
    QSize size = c->clientSize();
    // A client area smaller than 16 pixels in either direction, such as 10 by 400, is exported at
    // 800 by 600 instead.
    if (size.width() < 16 || size.height() < 16)
        size = QSize(800, 600);
    m_chart.setExporting(true);
    c->updateLayout();
    bool ok = false;
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    switch (format) {
    case ChartExportFormat::Bitmap: {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // The white fill makes transparent parts of the chart come out white.
        image.fill(Qt::white);
        {
            // The painter ends with its block, so the drawing is finished before the image is
            // copied or saved.
            QPainter painter(&image);
            c->paint(painter, rect);
        }
        if (fileName.isEmpty()) {
            if (QGuiApplication::clipboard()) {
                QGuiApplication::clipboard()->setImage(image);
                ok = true;
            }
        } else {
            // Any name not ending in bmp is saved as PNG.
            const char* kind = QFileInfo(fileName).suffix().toLower() == QLatin1String("bmp") ? "BMP" : "PNG";
            ok = writeFile([&](QIODevice& file) { return image.save(&file, kind); });
        }
        break;
    }
    case ChartExportFormat::Picture: {
#ifdef ORVALIS_HAVE_SVG
        QByteArray svg;
        QBuffer buffer(&svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(m_chart.Title());
        {
            // The painter ends before the buffer is closed, so the SVG document is complete when
            // it is used.
            QPainter painter(&generator);
            c->paint(painter, rect);
        }
        buffer.close();
        if (fileName.isEmpty()) {
            if (QGuiApplication::clipboard()) {
                auto* mime = new QMimeData;
                mime->setData(QStringLiteral("image/svg+xml"), svg);
                QGuiApplication::clipboard()->setMimeData(mime);
                ok = true;
            }
        } else {
            // Succeeds only when every byte of the SVG reaches the file.
            ok = writeFile([&](QIODevice& file) { return file.write(svg) == svg.size(); });
        }
#else
        failure = QStringLiteral("this program was built without SVG");
#endif
        break;
    }
    case ChartExportFormat::Pdf: {
        if (fileName.isEmpty())
            break;
        ok = writeFile([&](QIODevice& file) {
            QPdfWriter pdf(&file);
            // The page is sized in points from the pixel size, and the chart is painted over the
            // whole page in the writer's device units, with no margins.
            pdf.setResolution(96);
            pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf.setTitle(m_chart.Title());
            QPainter painter(&pdf);
            c->paint(painter, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())));
            return true;
        });
        break;
    }
    }
    m_chart.setExporting(false);
    if (!ok && why)
        *why = failure;
    return ok;
}

// Appends to a menu the caller has already filled; when no control is linked, the menu is left as
// it is.
void ChartControlCommands::extendMenu(QMenu& menu, QPoint pixel)
{
    ChartControl* c = control();
    if (!c)
        return;
    const ChartHit hit = c->hitTest(pixel);
    const auto add = [](QMenu* to, const QString& text, std::function<void()> run) {
        QAction* action = to->addAction(text);
        // Using the action as the connection's context ties the stored handler to the action's
        // life.
        QObject::connect(action, &QAction::triggered, action, [run = std::move(run)] { run(); });
        return action;
    };
    switch (hit.hitClass) {
    case ChartHitClass::Point: {
        const int series = hit.series;
        const ChartSeriesStyle style = c->seriesStyle(series);
        menu.addSeparator();
        add(&menu, QStringLiteral("Series &Colour..."), [this, series] { changeColour(ColourTarget::Series, series); });
        QMenu* gallery = menu.addMenu(QStringLiteral("&Gallery"));
        for (const int id : {GalleryLines, GalleryBar, GalleryCurve, GalleryMarks, GalleryArea, GalleryScatter}) {
            // Area is numbered 6 and Scatter 8, while the other galleries count from GalleryLines
            // as 1. An entry is checked when the series' gallery equals its number.
            const int number = id == GalleryArea ? 6 : id == GalleryScatter ? 8 : id - GalleryLines + 1;
            QAction* a = add(gallery, chartGalleryName(number), [this, id, series] { seriesStyle(id, series); });
            a->setCheckable(true);
            a->setChecked(style.gallery == number);
        }
        QMenu* markers = menu.addMenu(QStringLiteral("&Marker"));
        // Eleven marker shapes, 0 to 10, each mapped to FirstMarker plus the shape number.
        for (int shape = 0; shape <= 10; ++shape) {
            const int id = FirstMarker + shape;
            QAction* a = add(markers, chartMarkerName(shape), [this, id, series] { seriesStyle(id, series); });
            a->setCheckable(true);
            a->setChecked(int(style.markerShape) == shape);
        }
        add(&menu, QStringLiteral("Series &Style..."), [this, series] { seriesStyle(SeriesStyle, series); });
        break;
    }
    case ChartHitClass::YAxis:
    case ChartHitClass::Y2Axis:
    case ChartHitClass::XAxis: {
        // Maps the hit to the axis numbers of axisDialog: Y is 0, Y2 is 1, X is 2.
        const int axis = hit.hitClass == ChartHitClass::YAxis ? 0 : hit.hitClass == ChartHitClass::Y2Axis ? 1 : 2;
        menu.addSeparator();
        add(&menu, QStringLiteral("A&xis..."), [this, axis] { axisDialog(axis); });
        break;
    }
    case ChartHitClass::Background:
    case ChartHitClass::Plot:
    case ChartHitClass::Title: {
        menu.addSeparator();
        add(&menu, QStringLiteral("&Background Colour..."), [this] { changeColour(ColourTarget::Background); });
        add(&menu, QStringLiteral("&Plot Area Colour..."), [this] { changeColour(ColourTarget::Plot); });
        QMenu* palettes = menu.addMenu(QStringLiteral("P&alette"));
        for (const QString& name : ChartPalette::names()) {
            QAction* a = add(palettes, name, [this, name] { setPalette(name); });
            a->setCheckable(true);
            a->setChecked(c->paletteName() == name);
        }
        menu.addSeparator();
        // An empty file name sends the copy to the clipboard.
        add(&menu, QStringLiteral("Copy as &Bitmap"), [this] { exportChart(ChartExportFormat::Bitmap, {}); });
        add(&menu, QStringLiteral("Copy as &Picture"), [this] { exportChart(ChartExportFormat::Picture, {}); });
        add(&menu, QStringLiteral("E&xport..."), [this] {
            CommonDialogService::Request request;
            request.kind = CommonDialogService::Kind::SaveFile;
            request.title = QStringLiteral("Export Chart");
            request.filter = QStringLiteral("PNG Picture (*.png)|*.png|SVG Picture (*.svg)|*.svg|PDF Document (*.pdf)|*.pdf");
            if (DocumentHost* host = hostOf(m_chart))
                request.startFolder = host->rawDataFolder();
            const CommonDialogService::Answer answer = CommonDialogService::ask(request, dialogParent());
            if (!answer.accepted || answer.paths.isEmpty())
                return;
            QString path = answer.paths.first();
            // A name with no known suffix gets ".png" added: "chart" becomes "chart.png", and
            // "chart.jpg" becomes "chart.jpg.png".
            if (!formatOfFile(path))
                path += QStringLiteral(".png");
            QString why;
            // A failed export tells the user the path and the reason that exportChart reported.
            if (!exportChart(*formatOfFile(path), path, &why))
                MessageService::show(QStringLiteral("The chart could not be exported to \"%1\": %2.").arg(path, why),
                                     request.title, MessageService::Icon::Warning);
        });
        break;
    }
    default: break;
    }
}
