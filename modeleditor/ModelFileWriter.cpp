/*
 * Builds model file text and saves it. editorSection turns the drawing back into RE, WE,
 * Component, Initial, Limit and Wire lines, converting pixel positions into grid columns and rows
 * as the reader expects them. compiledSections writes the ParamList and CheqList sections, each a
 * count followed by its entries. writeFile holds a write lock on the path while QSaveFile replaces
 * the file.
 */
#include "ModelFileWriter.h"

#include "CircuitCompiler.h"
#include "EditorModel.h"
#include "FileWriteLock.h"
#include "Geometry.h"
#include "ModelNumbers.h"

#include <QSaveFile>

using ModelNumbers::integerField;
using ModelNumbers::roundHalfEven;
using ModelNumbers::singleField;

namespace ModelFileWriter {
namespace {

void line(QByteArray& out, const QString& text)
{
    // The text is converted to Latin-1, so characters outside that set do not survive.
    out += text.toLatin1();
    out += "\r\n";
}

QString nodeFields(const QPointF& handle, const EditorModel& m)
{
    // Adding the terminal's half size turns a handle's top-left corner into the node at its
    // centre; for example, a handle at x = 152 with a half width of 8 gives (152 + 8) / 16 = 10.
    return integerField(roundHalfEven((handle.x() + m.TerminalHalfWidth) / Geometry::Cell))
        + integerField(roundHalfEven((handle.y() + m.TerminalHalfHeight) / Geometry::Cell));
}

} // namespace

QByteArray editorSection(const EditorModel& m)
{
    QByteArray out;
    // This reverses the reader: the RE terminal is two columns right of its picture, and both
    // electrodes' rows are one below their tops, so Left 128 and Top 64 give RE 10 5.
    line(out, QStringLiteral("RE") + singleField(m.RE.Left / Geometry::Cell + 2) + singleField(m.RE.Top / Geometry::Cell + 1));
    line(out, QStringLiteral("WE") + singleField(m.WE.Left / Geometry::Cell) + singleField(m.WE.Top / Geometry::Cell + 1));
    // Slots start at 1 and elements not in use are skipped.
    for (int e = 1; e < m.NextElement; ++e) {
        const ElementRecord& el = m.Elements[size_t(e)];
        if (!el.InUse)
            continue;
        QString component = QStringLiteral("Component ") + el.TypeName + integerField(roundHalfEven(el.Left / Geometry::Cell))
            + integerField(roundHalfEven(el.Top / Geometry::Cell + 1));
        for (int j = 0; j < el.ParamCount; ++j)
            component += el.Params[size_t(j)].Name + QLatin1Char(' ');
        line(out, component);
        // Each value goes on its own Initial line; the reader takes the whole run as one line by
        // skipping the line end and keyword between values.
        for (int j = 0; j < el.ParamCount; ++j)
            line(out, QStringLiteral("Initial ") + singleField(el.Params[size_t(j)].Initial));
        for (int j = 0; j < el.ParamCount; ++j) {
            const ParamEntry& p = el.Params[size_t(j)];
            if (p.ULEnabled)
                line(out, QStringLiteral("Limit ") + p.Name + QStringLiteral(" < ") + singleField(p.ULValue));
            if (p.LLEnabled)
                line(out, QStringLiteral("Limit ") + p.Name + QStringLiteral(" > ") + singleField(p.LLValue));
        }
    }
    // Wire lines come after all elements; each end is written as its node's column and row.
    for (int w = 1; w < m.NextWire; ++w)
        if (m.WireInUse(w))
            line(out, QStringLiteral("Wire") + nodeFields(m.Wires[size_t(w)].End1, m) + nodeFields(m.Wires[size_t(w)].End2, m));
    return out;
}

QByteArray compiledSections(const CompileResult& compiled)
{
    QByteArray out;
    // ParamList starts the section at which the reader stops.
    line(out, QStringLiteral("ParamList ") + integerField(int(compiled.CompiledParams.size())));
    for (const ParamEntry& p : compiled.CompiledParams)
        line(out, QLatin1Char(' ') + p.Name + QLatin1Char(' ') + singleField(p.Initial) + integerField(p.LLEnabled)
                      + singleField(p.LLValue) + integerField(p.ULEnabled) + singleField(p.ULValue) + p.Units
                      + QLatin1Char(' ') + p.NormUnits);
    line(out, QStringLiteral("CheqList ") + integerField(int(compiled.CheqEntries.size())));
    for (const CheqEntry& entry : compiled.CheqEntries) {
        QString text = QLatin1Char(' ') + entry.Name;
        // Every entry writes exactly ten operands.
        for (int k = 0; k < 10; ++k)
            text += QLatin1Char(' ') + integerField(entry.Operands[size_t(k)]);
        line(out, text);
    }
    return out;
}

bool writeFile(const QString& path, const QByteArray& text, QString* error)
{
    const FileWriteLock lock(path); // a fit rewriting the file's last values finishes first, and reads this save
    if (!lock.isLocked()) {
        if (error)
            *error = QStringLiteral("Another program is changing the file.");
        return false;
    }
    QSaveFile file(path);
    // error may be null, in which case the reason is dropped; on any failure cancelWriting
    // discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace ModelFileWriter
