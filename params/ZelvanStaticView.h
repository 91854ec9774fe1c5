#pragma once
#include "ZelvanTextView.h"

// Shows a Static: its prompt and its `Text` as a label (215). It never takes input and has no
// `Enabled`; it keeps only `Top` and `Left`.
class ZelvanStaticView : public ZelvanTextView
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{9934FD2C-2FC0-11D4-BF42-00609737B5E5}"); }
    explicit ZelvanStaticView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

protected:
    const StreamLayout& streamLayout() const override;
};
