#pragma once
#include "AutomationError.h"
#include "PrintSurface.h"

#include <QList>
#include <QObject>
#include <QPainter>
#include <QRect>

// A page object that draws itself into a report region through the print member of the page-object protocol:
// a filled ellipse in the rectangle it is given, which it records. With `fails` set it raises instead.
class PrintingPageObject : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void InternalPrint(int hdc, int l, int t, int r, int b)
    {
        if (fails)
            throw AutomationError(QStringLiteral("The chart control failed."), QStringLiteral("Chart"));
        rects.append(QRect(QPoint(l, t), QPoint(r, b)));
        if (QPainter* painter = PrintSurface::painterOf(hdc)) {
            painter->setBrush(Qt::darkBlue);
            painter->drawEllipse(QRect(QPoint(l, t), QPoint(r, b)).adjusted(10, 10, -10, -10));
        }
    }
    QList<QRect> rects;
    bool fails = false;
};
