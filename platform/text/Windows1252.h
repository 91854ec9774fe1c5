#pragma once
#include <QByteArray>
#include <QString>

// The Windows-1252 code page in which the acquisition software writes its data files.
namespace Windows1252 {

// Every byte decodes; the five bytes the code page leaves undefined (81 8D 8F 90 9D) become the
// control characters of the same number, as Windows itself decodes them.
QString decode(const char* data, qsizetype size);
inline QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

// Characters outside the code page become "?".
QByteArray encode(const QString& text);

} // namespace Windows1252
