#include "PdfTrailer.h"

namespace PdfTrailer {
namespace {

// Reads PDF text from pdf at a position, never past its end.
class Cursor
{
public:
    Cursor(const QByteArray& pdf, qsizetype at) : m_pdf(pdf), m_at(at) {}

    qsizetype at() const { return m_at; }
    bool take(const char* text)
    {
        const QByteArrayView want(text);
        if (m_at < 0 || m_at > m_pdf.size() || !QByteArrayView(m_pdf).sliced(m_at).startsWith(want))
            return false;
        m_at += want.size();
        return true;
    }
    void skipBlanks()
    {
        while (m_at < m_pdf.size() && m_pdf.at(m_at) == ' ')
            ++m_at;
    }
    // One line end: "\n", "\r\n" or "\r", after any blanks.
    bool lineEnd()
    {
        skipBlanks();
        return take("\r\n") || take("\n") || take("\r");
    }
    // A number of at most 15 digits (no offset or count of a file reaches it).
    bool number(qint64& value)
    {
        skipBlanks();
        value = 0;
        int digits = 0;
        while (m_at < m_pdf.size() && m_pdf.at(m_at) >= '0' && m_pdf.at(m_at) <= '9' && digits < 15) {
            value = value * 10 + (m_pdf.at(m_at) - '0');
            ++m_at;
            ++digits;
        }
        return digits > 0 && !(m_at < m_pdf.size() && m_pdf.at(m_at) >= '0' && m_pdf.at(m_at) <= '9');
    }

private:
    const QByteArray& m_pdf;
    qsizetype m_at;
};

} // namespace

QString whyIncomplete(const QByteArray& pdf)
{
    const auto wrong = [&pdf](const char* what) { return QStringLiteral("%1 bytes, %2").arg(pdf.size()).arg(QLatin1String(what)); };
    if (!pdf.startsWith("%PDF-"))
        return wrong("without the PDF header");
    // The last line, "%%EOF", ends with its line end as the printing writes it.
    const qsizetype end = pdf.endsWith("%%EOF\r\n") ? pdf.size() - 2 : pdf.endsWith("%%EOF\n") ? pdf.size() - 1 : -1;
    if (end < 0)
        return wrong("without the end-of-file mark");
    // "startxref", the table's offset, "%%EOF": the last lines.
    const qsizetype mark = pdf.lastIndexOf("startxref", end);
    qint64 table = 0;
    Cursor tail(pdf, mark);
    if (mark < 0 || !tail.take("startxref") || !tail.lineEnd() || !tail.number(table) || !tail.lineEnd() ||
        !tail.take("%%EOF") || tail.at() != end)
        return wrong("without the place of its cross-reference table");
    if (table >= mark)
        return wrong("with the place of its cross-reference table past its end");
    // The table: "xref", "0 <count>", count entries of 20 bytes each, then the trailer before "startxref".
    Cursor xref(pdf, qsizetype(table));
    qint64 first = -1, count = 0;
    if (!xref.take("xref"))
        return wrong("without its cross-reference table where the trailer puts it (bytes were lost)");
    if (!xref.lineEnd() || !xref.number(first) || first != 0 || !xref.number(count) || !xref.lineEnd() || count < 1 ||
        count > (mark - xref.at()) / 20)
        return wrong("with a cross-reference table that is not whole");
    Cursor trailer(pdf, xref.at() + qsizetype(count) * 20);
    if (!trailer.take("trailer"))
        return wrong("with a cross-reference table that is not whole");
    return QString();
}

} // namespace PdfTrailer
