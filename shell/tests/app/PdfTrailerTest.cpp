// A printed PDF is known to be whole only when it ends as a whole one does: what failed writes leave (a file cut
// short anywhere, a block missing or written twice before the trailer) is found, and a trailer with wild numbers
// is read without harm.
#include "PdfTrailer.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace {

// A PDF of three pages with text and lines, as the printing writes one.
QByteArray printedPdf()
{
    // The writer and painter live in an inner block so that both are destroyed before the buffer
    // is read: ending the painter finishes the PDF, and only then does the buffer hold the trailer
    // and the end-of-file mark.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        // Three pages of 40 text lines and 40 drawn lines each make the file larger than the 4096
        // bytes the first test asserts, with a cross-reference table past offset 1000.
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                writer.newPage();
            for (int line = 0; line < 40; ++line) {
                painter.drawText(200, 200 + 200 * line, QStringLiteral("Page %1, line %2: Ecorr = -0.512 V").arg(page).arg(line));
                painter.drawLine(100, 100 * line, 4000, 120 * line);
            }
        }
    }
    return buffer.data();
}

// Only the last occurrence is replaced, because the trailer keywords being changed sit at the end
// of the file; if the pattern is absent, the failure is recorded and the PDF is returned
// unchanged.
QByteArray replaced(QByteArray pdf, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = pdf.lastIndexOf(from);
    EXPECT_GE(at, 0) << from.toStdString();
    return at < 0 ? pdf : pdf.replace(at, from.size(), to);
}

TEST(PdfTrailerTest, AWholePdfPassesAndEveryCutOneFails)
{
    const QByteArray pdf = printedPdf();
    ASSERT_GT(pdf.size(), 4096);
    EXPECT_EQ(PdfTrailer::whyIncomplete(pdf), QString());
    // Every prefix from 0 bytes up to one byte short of the whole must give a reason; ASSERT stops
    // at the first size that passes, so one bad cut does not flood the output.
    for (qsizetype size = 0; size < pdf.size(); ++size)
        ASSERT_FALSE(PdfTrailer::whyIncomplete(pdf.first(size)).isEmpty()) << "cut to " << size << " bytes";
    // For a half cut the reason names the kept size, so a 9000-byte file cut to 4500 bytes reads
    // "4500 bytes, without the end-of-file mark".
    EXPECT_EQ(PdfTrailer::whyIncomplete(pdf.first(pdf.size() / 2)),
              QStringLiteral("%1 bytes, without the end-of-file mark").arg(pdf.size() / 2));
}

TEST(PdfTrailerTest, BytesLostOrWrittenTwiceBeforeTheEndAreFound)
{
    const QByteArray pdf = printedPdf();
    // The +1 moves from the newline to the 'x' of the last "xref" line, so the table's own start
    // is the reference point.
    const qsizetype table = pdf.lastIndexOf("\nxref\n") + 1;
    ASSERT_GT(table, 1000);
    // The positions are near the header, a third into the body, 600 bytes before the table, and 30
    // bytes inside the table; removing or repeating 1 or 512 bytes there shifts the offsets the
    // table records.
    for (const qsizetype at : {qsizetype(10), table / 3, table - 600, table + 30}) {
        for (const qsizetype length : {qsizetype(1), qsizetype(512)}) {
            QByteArray lost = pdf;
            lost.remove(at, length);
            EXPECT_FALSE(PdfTrailer::whyIncomplete(lost).isEmpty()) << "lost at " << at << ", " << length;
            QByteArray twice = pdf;
            twice.insert(at, pdf.mid(at, length));
            EXPECT_FALSE(PdfTrailer::whyIncomplete(twice).isEmpty()) << "twice at " << at << ", " << length;
        }
    }
}

TEST(PdfTrailerTest, WildNumbersInTheTrailerAreRefused)
{
    const QByteArray pdf = printedPdf();
    // The 10 characters of "startxref\n" are skipped, and the rest of that line is the recorded
    // table position.
    const QByteArray offset = pdf.mid(pdf.lastIndexOf("startxref\n") + 10).split('\n').first();
    // The 6 characters of "\nxref\n" are skipped, and the next line is the subsection header,
    // first object then entry count; "a count one short" lowers that count by one, so "0 12"
    // becomes "0 11".
    const QByteArray count = pdf.mid(pdf.lastIndexOf("\nxref\n") + 6).split('\n').first();
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no header", replaced(pdf, "%PDF-", "%PDX-")},
        {"an offset of 20 digits", replaced(pdf, "startxref\n" + offset, "startxref\n99999999999999999999")},
        {"an offset past the end", replaced(pdf, "startxref\n" + offset, "startxref\n" + QByteArray::number(pdf.size() + 10))},
        {"an offset of 0", replaced(pdf, "startxref\n" + offset, "startxref\n0")},
        {"a negative offset", replaced(pdf, "startxref\n" + offset, "startxref\n-1")},
        {"no offset", replaced(pdf, "startxref\n" + offset + "\n", "startxref\n")},
        {"a count past the end", replaced(pdf, "\nxref\n" + count, "\nxref\n0 999999999999")},
        {"a count of 0", replaced(pdf, "\nxref\n" + count, "\nxref\n0 0")},
        {"a count one short", replaced(pdf, "\nxref\n" + count, "\nxref\n0 " + QByteArray::number(count.trimmed().split(' ').last().toInt() - 1))},
        {"nothing but the end", QByteArray("%PDF-1.4\nstartxref\n5\n%%EOF\n")},
        {"only the end", QByteArray("%%EOF")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(PdfTrailer::whyIncomplete(c.bytes).isEmpty()) << c.name;
}

} // namespace
