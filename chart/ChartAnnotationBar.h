#pragma once
#include "ChartTypes.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>

class Band;
class ChartContainer;
class QWidget;
class ZelvanChart;

// The chart's annotation tool bar (band "AnnotationBar", shown while the option Annotation is on): tools
// that draw text, line, rectangle and arrow objects on the chart control, choose their colour and delete the
// selected ones. The objects are the control's annotation list, kept with the control's own state in the
// document. While a drawing tool is chosen, a drag over the control draws the object (a click places a
// text); the tool then returns to selecting.
class ChartAnnotationBar : public QObject
{
    Q_OBJECT
public:
    static const QString BandName; // "AnnotationBar"

    ChartAnnotationBar(ZelvanChart& chart, ChartContainer* container);
    ~ChartAnnotationBar() override;

    void setBarVisible(bool visible);
    bool barVisible() const;
    Band* band() const { return m_band; }

    // The drawing tool (none: selecting), and the colour new objects take.
    void setTool(std::optional<ChartAnnotationLine::Kind> kind);
    std::optional<ChartAnnotationLine::Kind> tool() const { return m_tool; }
    QColor colour() const { return m_colour; }
    // Asks for a colour; the selected objects and the objects drawn next take it.
    void chooseColour();
    void deleteSelection();

    // The drawing gesture in client pixels (the mouse of the control comes here while a tool is chosen):
    // true when the gesture was the tool's. finish answers the id of the object made, or 0.
    bool start(QPoint pixel);
    void moveTo(QPoint pixel);
    int finish(QPoint pixel);

    // The text of a new text object: tests answer it; without a display it is cancelled.
    using TextResponder = std::function<std::optional<QString>()>;
    static void setTextResponder(TextResponder responder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toolClicked(const QString& name);
    void watchControl(bool on);
    std::optional<QString> askText() const;

    ZelvanChart& m_chart;
    QPointer<ChartContainer> m_container;
    Band* m_band = nullptr;
    std::optional<ChartAnnotationLine::Kind> m_tool;
    QColor m_colour = Qt::blue;
    QPointer<QWidget> m_watched;
    std::optional<QPoint> m_pressed;
};
