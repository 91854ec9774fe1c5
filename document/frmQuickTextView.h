#pragma once
#include <QWidget>

class QTextEdit;

// The quick text window of a chart's Quick View band: one multi-line text box that fills the window less a
// 10-twip border.
class frmQuickTextView : public QWidget
{
    Q_OBJECT
public:
    explicit frmQuickTextView(QWidget* parent = nullptr);

    QTextEdit* QuickViewText;
    Q_INVOKABLE void SetupQuickTextView(const QString& Text);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
