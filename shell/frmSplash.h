#pragma once
#include <QDialog>

// The splash window of the start-up: the product name and the version, centred on the screen. A key press
// or a click closes it early.
class frmSplash : public QDialog
{
    Q_OBJECT
public:
    // version: "major.minor.revision".
    explicit frmSplash(const QString& version, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
