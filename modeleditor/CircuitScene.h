#pragma once
#include "EditorModel.h"

#include <QColor>
#include <QGraphicsScene>
#include <QPixmap>
#include <functional>

class QGraphicsRectItem;
class QLabel;

// The drawing surface: shows the drawing held by an EditorModel (element pictures with their parameter
// buttons, the electrodes, wires and their end handles, selection frames) and turns the mouse into the
// drawing operations of the model: dragging and dropping pictures and wire ends, grabbing a wire, the
// rubber band, and the popup menus of elements and wires.
class CircuitScene : public QGraphicsScene
{
    Q_OBJECT
public:
    using PictureSource = std::function<QPixmap(const QString& typeName)>;
    CircuitScene(EditorModel& model, PictureSource pictures, QObject* parent = nullptr);

    // Shows the model as it is now.
    void rebuild();
    // The waste bin: a widget beside the canvas; a drop over it deletes what was dragged.
    void setWasteBin(QLabel* bin) { m_bin = bin; }

    int ComponentMenuTarget = 0; // element a component popup menu was opened on
    int WireUnderMouse = -1;     // wire last found under the mouse

    // The control under a scene point and the point in that control's own coordinates.
    struct Hit
    {
        ControlRef control;
        QPointF local;
    };
    Hit controlAt(const QPointF& scenePos) const;

    // The colour of the grid dots, one at every grid node of the canvas.
    static QColor gridDotColour() { return QColor(128, 128, 128); }

signals:
    void paramButtonClicked(int buttonIndex);
    void componentMenuRequested(const QPoint& screenPos);
    void wireMenuRequested(const QPoint& screenPos);
    void drawingChanged();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void startDrag(ControlRef control, const QSizeF& size);
    void showDragOver(const QPointF& scenePos, const QPoint& screenPos);
    bool overWasteBin(const QPoint& screenPos) const;
    // Whether a screen point lies outside every view of the canvas, and that point in the editor window.
    bool outsideCanvas(const QPoint& screenPos, QPointF& windowPos) const;
    void addFrame(const QRectF& rect, Frame frame);

    EditorModel& m;
    PictureSource m_pictures;
    QLabel* m_bin = nullptr;
    bool m_dragging = false;
    ControlRef m_dragged;
    QGraphicsRectItem* m_outline = nullptr;
    QGraphicsRectItem* m_rubberBand = nullptr;
    QPointF m_bandAnchor;
    int m_pressedButton = 0;
    ControlRef m_feedback; // the control showing a green frame while a wire end is over it
    bool m_binLit = false;
};
