#pragma once
#include <QByteArray>
#include <QString>

class EditorModel;
struct CompileResult;

// Writes model files: the editor section from the drawing and, when the drawing compiled, the parameter
// list and the connection list. Lines end in carriage return and line feed; text is Latin-1.
namespace ModelFileWriter {

QByteArray editorSection(const EditorModel& model);
QByteArray compiledSections(const CompileResult& compiled);

// Replaces the file at path in one step: the text goes to a temporary file beside it, which then takes the
// target's name, so a failure at any point leaves the old file as it was. False with a reason on failure.
bool writeFile(const QString& path, const QByteArray& text, QString* error);

} // namespace ModelFileWriter
