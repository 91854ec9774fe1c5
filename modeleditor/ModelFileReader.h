#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class EditorModel;

// Reads the editor section of a model file (RE, WE, Component, Initial, Limit and Wire lines) into the
// drawing, placing elements and wires as the user would. Reading stops at "ParamList" or at the end.
namespace ModelFileReader {

// Asked at every faulty line: true goes on with the next line, false ends the reading.
using LineErrorHandler = std::function<bool()>;

// Files longer than this are refused unread.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

struct Result
{
    bool ok = true;
    QString error; // why the reading ended early (a file that cannot be read, a field that is not a number)
};

Result read(EditorModel& model, const QByteArray& text, const LineErrorHandler& onLineError);
Result readFile(EditorModel& model, const QString& path, const LineErrorHandler& onLineError);

} // namespace ModelFileReader
