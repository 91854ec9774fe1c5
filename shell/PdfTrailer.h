#pragma once
#include <QByteArray>
#include <QString>

// Whether a PDF that this program printed was written whole. The printing writes the file from its start to its
// end and its last part is the cross-reference table, whose place the trailer names ("startxref", the table's
// offset, "%%EOF"): a file cut short has no such end, and a file that lost bytes anywhere before the table has
// the table elsewhere than the trailer says. Only this form is known: one table, after the objects it lists.
namespace PdfTrailer {

// Empty when the bytes end as a whole PDF does; otherwise what is wrong, e.g. "40960 bytes, without the
// end-of-file mark".
QString whyIncomplete(const QByteArray& pdf);

} // namespace PdfTrailer
