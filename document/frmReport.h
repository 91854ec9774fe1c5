#pragma once
#include "PrintPreviewForm.h"

#include <QPointer>

class ZelvanReport;

// The preview of a report: Page Setup and Print Options render the report's pages again; Print hides the
// dialog and prints the chosen range.
class frmReport : public PrintPreviewForm
{
    Q_OBJECT
public:
    explicit frmReport(QWidget* parent = nullptr) : PrintPreviewForm(parent) {}
    void setReport(ZelvanReport* report) { m_report = report; }
    // Prints pages first ... last of the chosen range (all pages when none was chosen).
    Q_INVOKABLE void PrintIt();

protected:
    void relayout() override;
    void printClicked() override;

private:
    QPointer<ZelvanReport> m_report;
};
