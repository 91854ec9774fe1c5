#pragma once
#include "ZelvanTextView.h"

// Shows Notes: the prompt and the multi-line `Text` in edit 207, committed whole on focus loss. The edit fills the
// view to its right and lower edges and wraps its lines at its width: notes placed in a quadrant of a page take
// the quadrant's size, and a line of a notice is read whole without scrolling sideways.
class ZelvanNotesView : public ZelvanTextView
{
    Q_OBJECT
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{9934FD20-2FC0-11D4-BF42-00609737B5E5}"); }
    explicit ZelvanNotesView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
};
