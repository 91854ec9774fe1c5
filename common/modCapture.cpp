#include "modCapture.h"

#include <QWidget>

QPixmap modCapture::CaptureForm(QWidget* form)
{
    if (!form)
        return {};
    return CaptureWindowArea(form, true, 0, 0, form->width(), form->height());
}

QPixmap modCapture::CaptureWindowArea(QWidget* window, bool clientArea, int left, int top, int width, int height)
{
    if (!window || width <= 0 || height <= 0)
        return {};
    QWidget* source = clientArea ? window : window->window();
    // Parts of the area outside the window stay transparent, as an unpainted bitmap would be blank.
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    const QRect wanted(left, top, width, height);
    const QRect inside = wanted.intersected(source->rect());
    if (!inside.isEmpty())
        source->render(&picture, inside.topLeft() - wanted.topLeft(), QRegion(inside));
    return picture;
}
