#include "ChartAnnotationBar.h"

#include "Band.h"
#include "BandHost.h"
#include "BandTool.h"
#include "ChartContainer.h"
#include "ChartControl.h"
#include "ChartControlLink.h"
#include "ChartControlState.h"
#include "CommonDialogService.h"
#include "MessageService.h"
#include "ZelvanChart.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

using Kind = ChartAnnotationLine::Kind;

const QString ChartAnnotationBar::BandName = QStringLiteral("AnnotationBar");

namespace {

constexpr int MinDrag = 3;               // pixels a drag must pass to make a line, an arrow or a rectangle
const QSize TextBox(160, 40);            // the box of a text placed by a click

ChartAnnotationBar::TextResponder& textResponder()
{
    static ChartAnnotationBar::TextResponder responder;
    return responder;
}

struct ToolSpec
{
    const char* name;
    const char* tip;
    int kind; // -1 select, -2 colour, -3 delete, else the object kind
};

const ToolSpec Tools[] = {
    {"AnnotationSelect", "Select Objects", -1},
    {"AnnotationText", "Text", int(Kind::Text)},
    {"AnnotationLine", "Line", int(Kind::Line)},
    {"AnnotationRectangle", "Rectangle", int(Kind::Rect)},
    {"AnnotationArrow", "Arrow", int(Kind::Arrow)},
    {"AnnotationColor", "Colour", -2},
    {"AnnotationDelete", "Delete Selected Objects", -3},
};

// The tool's picture, drawn: 16 by 16 pixels.
QPixmap toolPicture(int kind, const QColor& colour)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1.2));
    switch (kind) {
    case -1: {
        const QPolygonF arrow{{4, 2}, {4, 13}, {7, 10}, {9.5, 14.5}, {11, 13.8}, {8.6, 9.4}, {12.5, 9.4}};
        g.setBrush(Qt::white);
        g.drawPolygon(arrow);
        break;
    }
    case int(Kind::Text): {
        QFont f = g.font();
        f.setPixelSize(14);
        f.setBold(true);
        g.setFont(f);
        g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case int(Kind::Line): g.drawLine(QPointF(2, 14), QPointF(14, 2)); break;
    case int(Kind::Rect): g.drawRect(QRectF(2.5, 4.5, 11, 8)); break;
    case int(Kind::Arrow):
        g.drawLine(QPointF(2, 14), QPointF(13, 3));
        g.setBrush(Qt::black);
        g.drawPolygon(QPolygonF{{14, 2}, {8, 4}, {12, 8}});
        break;
    case -2:
        g.setBrush(colour);
        g.drawRect(QRectF(2.5, 2.5, 11, 11));
        break;
    case -3:
        g.setPen(QPen(QColor(200, 0, 0), 2));
        g.drawLine(QPointF(4, 4), QPointF(12, 12));
        g.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    default: break;
    }
    return p;
}

} // namespace

void ChartAnnotationBar::setTextResponder(TextResponder responder) { textResponder() = std::move(responder); }

ChartAnnotationBar::ChartAnnotationBar(ZelvanChart& chart, ChartContainer* container)
    : QObject(container), m_chart(chart), m_container(container)
{
    BandHost& bands = container->bands();
    m_band = bands.band(BandName);
    if (!m_band) {
        m_band = bands.addBand(BandName, Band::Kind::ToolBar, QStringLiteral("Annotation"));
        for (const ToolSpec& t : Tools) {
            BandTool* tool = bands.addTool(0, QString::fromLatin1(t.name), QString::fromLatin1(t.tip));
            tool->setToolTip(QString::fromLatin1(t.tip));
            tool->setPicture(0, toolPicture(t.kind, m_colour), Qt::transparent);
            if (t.kind >= -1)
                tool->setChecked(t.kind == -1);
            m_band->insertTool(tool);
        }
    }
    connect(container, &ChartContainer::toolClicked, this, &ChartAnnotationBar::toolClicked);
    bands.recalcLayout();
}

ChartAnnotationBar::~ChartAnnotationBar() { watchControl(false); }

void ChartAnnotationBar::setBarVisible(bool visible)
{
    if (m_band)
        m_band->setVisible(visible);
    if (!visible)
        setTool(std::nullopt);
}

bool ChartAnnotationBar::barVisible() const { return m_band && m_band->isVisible(); }

void ChartAnnotationBar::toolClicked(const QString& name)
{
    for (const ToolSpec& t : Tools) {
        if (name != QLatin1String(t.name))
            continue;
        if (t.kind == -2)
            chooseColour();
        else if (t.kind == -3)
            deleteSelection();
        else
            setTool(t.kind == -1 ? std::nullopt : std::optional<Kind>(Kind(t.kind)));
        return;
    }
}

void ChartAnnotationBar::setTool(std::optional<Kind> kind)
{
    m_tool = kind;
    m_pressed.reset();
    if (m_container && m_band)
        for (const ToolSpec& t : Tools)
            if (t.kind >= -1)
                if (BandTool* tool = m_band->tool(QString::fromLatin1(t.name)))
                    tool->setChecked(kind ? t.kind == int(*kind) : t.kind == -1);
    watchControl(kind.has_value());
}

void ChartAnnotationBar::watchControl(bool on)
{
    if (m_watched) {
        m_watched->removeEventFilter(this);
        m_watched = nullptr;
    }
    if (!on)
        return;
    ChartControl* control = m_chart.link().control();
    QWidget* widget = control ? control->widget() : nullptr;
    if (!widget)
        return;
    // The plot inside the control takes the mouse; its events come here first.
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->inherits("QCustomPlot"))
            m_watched = child;
    if (!m_watched)
        m_watched = widget;
    m_watched->installEventFilter(this);
}

bool ChartAnnotationBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watched || !m_tool)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        return e->button() == Qt::LeftButton && start(e->position().toPoint());
    }
    case QEvent::MouseMove:
        if (!m_pressed)
            return false;
        moveTo(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed || e->button() != Qt::LeftButton)
            return false;
        finish(e->position().toPoint());
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

bool ChartAnnotationBar::start(QPoint pixel)
{
    if (!m_tool || !m_chart.link().control())
        return false;
    m_pressed = pixel;
    return true;
}

void ChartAnnotationBar::moveTo(QPoint pixel)
{
    ChartControl* control = m_chart.link().control();
    if (!m_pressed || !control)
        return;
    ChartRubberShape shape;
    shape.kind = *m_tool == Kind::Line || *m_tool == Kind::Arrow ? ChartRubberShape::Kind::Line : ChartRubberShape::Kind::Rect;
    shape.a = *m_pressed;
    shape.b = pixel;
    shape.pen = QPen(m_colour, 1, Qt::DotLine);
    control->setRubberBand({shape});
}

int ChartAnnotationBar::finish(QPoint pixel)
{
    ChartControl* control = m_chart.link().control();
    if (!m_pressed || !control || !m_tool) {
        m_pressed.reset();
        return 0;
    }
    const QPoint from = *m_pressed;
    m_pressed.reset();
    control->setRubberBand({});
    ChartAnnotationLine object;
    object.kind = *m_tool;
    object.color = m_colour;
    object.start = from;
    object.end = pixel;
    const bool dragged = (pixel - from).manhattanLength() >= MinDrag;
    if (object.kind == Kind::Text) {
        if (!dragged)
            object.end = from + QPoint(TextBox.width(), TextBox.height());
        const std::optional<QString> text = askText();
        if (!text || text->trimmed().isEmpty()) {
            setTool(std::nullopt);
            return 0;
        }
        object.caption = *text;
    } else if (!dragged) {
        return 0; // a click makes nothing; the tool stays
    }
    // The document keeps what the chart can show: an object beyond that is refused here, not cut when saved.
    if (const QString refusal = ChartControlState::refusal(object, control->annotationCount()); !refusal.isEmpty()) {
        setTool(std::nullopt);
        MessageService::show(refusal, QStringLiteral("Annotation"), MessageService::Icon::Warning);
        return 0;
    }
    const int id = control->addAnnotationLine(object);
    setTool(std::nullopt);
    control->clearAnnotationSelection();
    control->selectAnnotation(id);
    return id;
}

std::optional<QString> ChartAnnotationBar::askText() const
{
    if (textResponder())
        return textResponder()();
    const QString platform = QGuiApplication::platformName();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || platform == QLatin1String("offscreen")
        || platform == QLatin1String("minimal"))
        return std::nullopt;
    ChartControl* control = m_chart.link().control();
    bool ok = false;
    const QString text = QInputDialog::getMultiLineText(control ? control->widget() : nullptr, QStringLiteral("Text"),
                                                        QStringLiteral("&Text:"), QString(), &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

void ChartAnnotationBar::chooseColour()
{
    CommonDialogService::Request request;
    request.kind = CommonDialogService::Kind::Colour;
    request.title = QStringLiteral("Annotation Colour");
    request.colour = m_colour;
    ChartControl* control = m_chart.link().control();
    const CommonDialogService::Answer answer = CommonDialogService::ask(request, control ? control->widget() : nullptr);
    if (!answer.accepted || !answer.colour.isValid())
        return;
    m_colour = answer.colour.toRgb();
    if (m_band)
        if (BandTool* tool = m_band->tool(QStringLiteral("AnnotationColor")))
            tool->setPicture(0, toolPicture(-2, m_colour), Qt::transparent);
    if (!control)
        return;
    for (int id : control->selectedAnnotations())
        if (std::optional<ChartAnnotationLine> object = control->annotation(id)) {
            object->color = m_colour;
            control->setAnnotation(id, *object);
        }
}

void ChartAnnotationBar::deleteSelection()
{
    ChartControl* control = m_chart.link().control();
    if (!control)
        return;
    const std::vector<int> selected = control->selectedAnnotations();
    for (int id : selected)
        control->removeAnnotation(id);
}
