#pragma once
#include <QByteArray>
#include <QString>

namespace TestSupport {

// The folder of test fixtures that live beside the tests of a subsystem, e.g. fixture("tables/tests/data/x.dta").
QString sourcePath(const QString& relative);

// Bytes written as a hex text such as "4F 0B 78 C8"; blanks and line breaks are ignored.
QByteArray fromHex(const char* text);

// Writes bytes to a file, creating its folder; returns the path.
QString writeFile(const QString& path, const QByteArray& bytes);

} // namespace TestSupport
