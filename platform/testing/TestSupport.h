#pragma once
#include <QByteArray>
#include <QString>

// Defined where the code is built with AddressSanitizer (GCC and clang tell it in different ways), for the tests
// whose bounds on memory the sanitizer's quarantine and shadow memory would break.
#if defined(__SANITIZE_ADDRESS__)
#define ORVALIS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVALIS_ADDRESS_SANITIZER 1
#endif
#endif

namespace TestSupport {

// The folder of test fixtures that live beside the tests of a subsystem, e.g. fixture("tables/tests/data/x.dta").
QString sourcePath(const QString& relative);

// A path in the build folder, e.g. buildPath("analysis/circuit/test-plugins").
QString buildPath(const QString& relative);

// A path in the application-data folder the build stages (databases, scripts, global projects, models, plug-ins),
// e.g. stagePath("Scripts"); the folder itself for an empty path.
QString stagePath(const QString& relative = {});

// A path in the documents folder the build stages (documents and examples).
QString stageDocumentsPath(const QString& relative = {});

// Bytes written as a hex text such as "4F 0B 78 C8"; blanks and line breaks are ignored.
QByteArray fromHex(const char* text);

// Writes bytes to a file, creating its folder; returns the path.
QString writeFile(const QString& path, const QByteArray& bytes);

} // namespace TestSupport
