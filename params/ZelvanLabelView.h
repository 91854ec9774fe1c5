#pragma once
#include "ZelvanTextView.h"

// Shows a Label: its prompt and its `Text` in the one-line edit 206, committed whole on focus loss.
class ZelvanLabelView : public ZelvanTextView
{
    Q_OBJECT
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{9934FD1D-2FC0-11D4-BF42-00609737B5E5}"); }
    explicit ZelvanLabelView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
};
