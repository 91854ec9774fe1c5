#pragma once
#include "ZelvanIntegerView.h"

// Shows a Selector: its prompt and its `Value` in edit 214.
class ZelvanSelectorView : public ZelvanIntegerView
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{9934FD2F-2FC0-11D4-BF42-00609737B5E5}"); }
    explicit ZelvanSelectorView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
};
