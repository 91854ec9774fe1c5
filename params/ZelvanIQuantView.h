#pragma once
#include "ZelvanIntegerView.h"

// Shows a IQuant: its prompt and its `Value` in edit 205.
class ZelvanIQuantView : public ZelvanIntegerView
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{9934FD1A-2FC0-11D4-BF42-00609737B5E5}"); }
    explicit ZelvanIQuantView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
};
