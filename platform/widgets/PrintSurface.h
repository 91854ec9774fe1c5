#pragma once
#include <QFont>
#include <QList>
#include <QObject>
#include <QPicture>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QImage;
class QPainter;
class QPrinter;

// The printer of the print previews and reports: a document of pages drawn in twips, each kept as a QPicture
// until it is shown or printed, and a QPrinter (a real printer, or a PDF file when an output file is set)
// that prints a range of them. Page objects draw into a page through its device context, a 32-bit handle
// that painterOf() turns into the page's painter; its device units are the picture's own (twipsPerDeviceUnit).
//
// Page geometry: the paper of the printer's page layout, margins of 1440 twips (or the layout's); the
// printable area lies inside the margins. The header is printed centred in the top margin, the footer in the
// bottom margin, on every page. A document that was abandoned (AbortDoc) prints nothing.
class PrintSurface : public QObject
{
    Q_OBJECT
public:
    explicit PrintSurface(QObject* parent = nullptr);
    ~PrintSurface() override;

    QPrinter& printer() { return *m_printer; }

    // Geometry in twips.
    int marginLeft() const;
    int marginTop() const;
    // Left, top, right, bottom of the printable area.
    QRect printableArea() const;
    // 0 portrait, 1 landscape.
    void setOrientation(int orientation);
    int orientation() const;

    // The page sequence.
    void StartDoc();
    void NewPage();
    void EndDoc();
    void AbortDoc();
    bool isDocumentOpen() const { return m_painter != nullptr; }
    // Ended and not abandoned: the pages can be printed.
    bool isComplete() const { return m_complete; }
    int pageCount() const { return int(m_pages.size()); }
    const QPicture& page(int number) const { return m_pages.at(number - 1); }

    // Drawing on the current page, in twips.
    void setFont(const QFont& font);
    QFont font() const { return m_font; }
    void setHeaderFont(const QFont& font) { m_headerFont = font; }
    void setHeader(const QString& text) { m_header = text; }
    void setFooter(const QString& text) { m_footer = text; }
    // 1 = transparent; any other value fills with white.
    void setBrushStyle(int style) { m_brushStyle = style; }
    void drawPicture(const QImage& image, double left, double top, double width, double height);
    void drawRect(double left, double top, double right, double bottom);
    void drawLine(double x1, double y1, double x2, double y2);
    void textBox(const QString& text, double left, double top, double width, double height);

    // The current page's device context, and its units.
    qint32 deviceContext() const { return m_handle; }
    double twipsPerDeviceUnitX() const;
    double twipsPerDeviceUnitY() const;
    static QPainter* painterOf(qint32 deviceContext);

    // Printing: pages first ... last (from 1) to the printer. False when there is nothing complete to print
    // or the printer cannot start.
    bool printPages(int first, int last);
    // Draws every page onto a printer (the preview's), one printer page each.
    void paintPages(QPrinter* target) const;
    // The page range chosen in the print-options dialog (0 when none was chosen).
    int firstPage() const;
    int lastPage() const;

    // A page drawn at that resolution, the whole paper.
    QImage pageImage(int number, int dotsPerInch) const;
    static constexpr int PageDotsPerInch = 300;

    // The page-setup and print-options dialogs; true when the user confirmed. Tests may answer instead.
    bool pageSetupDialog(QWidget* parent);
    bool printOptionsDialog(QWidget* parent);
    using DialogResponder = std::function<bool(PrintSurface&, const char* dialog)>;
    static void setDialogResponder(DialogResponder responder);
    // Surfaces made while this is set print into that PDF file instead of the default printer (tests; empty:
    // the default printer).
    static void setDefaultOutputFile(const QString& pdf);

private:
    bool paintRange(QPrinter* target, int first, int last) const;
    double toDeviceX(double twips) const;
    double toDeviceY(double twips) const;
    void beginPage();
    void finishPage();
    void closePainter();

    std::unique_ptr<QPrinter> m_printer;
    QList<QPicture> m_pages;
    std::unique_ptr<QPainter> m_painter;
    qint32 m_handle = 0;
    bool m_complete = false;
    QFont m_font;
    QFont m_headerFont;
    QString m_header;
    QString m_footer;
    int m_brushStyle = 1;
};
