#pragma once
#include <QDialog>
#include <functional>

class PrintSurface;
class QPrintPreviewWidget;
class QPushButton;

// "Report Preview": a print surface with its page preview and the four buttons Page Setup, Print Options,
// Cancel and Print. The tab print preview (frmPrint) and the report preview (frmReport) are this window; they
// differ in what lays the pages out again after a page-setup or print-options change, and in how they print.
class PrintPreviewForm : public QDialog
{
    Q_OBJECT
public:
    explicit PrintPreviewForm(QWidget* parent = nullptr);
    ~PrintPreviewForm() override;

    PrintSurface& VPrinter() { return *m_surface; }
    QPushButton* cmdPageSetup;
    QPushButton* cmdPrintOptions;
    QPushButton* cmdCancel;
    QPushButton* cmdPrint;

    // Shows the preview of what the surface holds now.
    void refreshPreview();
    // Shows the dialog modally until Print or Cancel hides it; a responder installed by tests acts instead.
    void showModal();
    using Responder = std::function<void(PrintPreviewForm&)>;
    static void setResponder(Responder responder);

protected:
    // Lays the content out again after the user confirmed a printer dialog.
    virtual void relayout() = 0;
    // The Print button.
    virtual void printClicked() = 0;

private:
    void pageSetup();
    void printOptions();

    PrintSurface* m_surface;
    QPrintPreviewWidget* m_preview;
};
