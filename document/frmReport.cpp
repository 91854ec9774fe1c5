/*
 * Runs the report preview. relayout asks the report to lay out every page again and shows any
 * AutomationError in a message box before refreshing. PrintIt clamps the chosen range to the
 * report's page count before printing.
 */
#include "frmReport.h"

#include "AutomationError.h"
#include "MessageService.h"
#include "PrintSurface.h"
#include "ZelvanReport.h"

void frmReport::PrintIt()
{
    PrintSurface& printer = VPrinter();
    // Without a report, the count is the number of pages the printer holds.
    const int count = m_report ? m_report->pageCount() : printer.pageCount();
    int first = printer.firstPage();
    int last = printer.lastPage();
    // Example with 5 pages: first 0 and last 9 become 1 ... 5; first 3 and last 2 become 3 ... 5.
    if (first <= 0)
        first = 1;
    if (last > count || last < first)
        last = count;
    if (!printer.printPages(first, last)) // the printer refused the job, or there was nothing complete to print
        MessageService::show(QStringLiteral("Unable to render document. (%1)").arg(482),
                             QStringLiteral("Error in printing..."), MessageService::Icon::Critical);
}

void frmReport::relayout()
{
    if (!m_report)
        return;
    try {
        // -1 asks for every page up to the last one.
        m_report->renderPages(1, -1);
    } catch (const AutomationError& e) {
        MessageService::show(QStringLiteral("Unable to render document. (%1)").arg(e.description()),
                             QStringLiteral("Error in printing..."), MessageService::Icon::Critical);
    }
    refreshPreview();
}

void frmReport::printClicked()
{
    // The dialog hides before printing, so an error message appears over the window beneath it.
    hide();
    PrintIt();
}
