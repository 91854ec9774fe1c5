/*
 * Parses the editor section of a model file token by token and replays it into an EditorModel
 * through the same placement calls the editor uses. run dispatches on each line's keyword. Each
 * line reader returns Ok; LineError for a bad line after which reading can go on; or Fatal for a
 * field that is not a number at all, which stops reading with the message kept in fatal. After a
 * line error, the caller's handler decides whether to skip to the next line. Initial and Limit
 * lines apply to the element placed most recently, so they must follow its Component line.
 */
#include "ModelFileReader.h"

#include "EditorModel.h"
#include "ElementCatalogue.h"
#include "Geometry.h"
#include "ModelNumbers.h"
#include "ModelTokenizer.h"

#include <QFile>

using namespace Geometry;

namespace ModelFileReader {
namespace {

enum class Outcome { Ok, LineError, Fatal };

// The picture's top-left corner, its width and one cell of height must all lie inside the canvas.
bool pictureFits(float left, float top, float width)
{
    return left >= 0 && top >= 0 && left + width <= CanvasRight && top + Cell <= CanvasBottom;
}

bool pointFits(float x, float y)
{
    return x >= 0 && y >= 0 && x <= CanvasRight && y <= CanvasBottom;
}

class Reader
{
public:
    Reader(EditorModel& model, const QByteArray& text) : m(model), tok(text) {}

    Result run(const LineErrorHandler& onLineError)
    {
        for (;;) {
            const QString keyword = tok.NextToken();
            // Reading ends normally at EOF or where the compiled ParamList section starts; any
            // keyword not listed below counts as a line error.
            if (keyword == QLatin1String("EOF") || keyword == QLatin1String("ParamList"))
                return {};
            Outcome outcome = Outcome::LineError;
            if (keyword == QLatin1String("Component"))
                outcome = readComponentLine();
            else if (keyword == QLatin1String("Wire"))
                outcome = readWireLine();
            else if (keyword == QLatin1String("RE"))
                outcome = readElectrodeLine(m.RE, 2);
            else if (keyword == QLatin1String("WE"))
                outcome = readElectrodeLine(m.WE, 0);
            else if (keyword == QLatin1String("Limit"))
                outcome = readLimitLine();
            else if (keyword == QLatin1String("Initial"))
                outcome = readInitialLines();
            if (outcome == Outcome::Fatal)
                return {false, fatal};
            if (outcome == Outcome::LineError) {
                // With no handler, or when the handler says no, reading stops, but the result
                // still reports success.
                if (!onLineError || !onLineError())
                    return {};
                skipRestOfLine();
            }
        }
    }

private:
    // A line error found at the line's end is already past it: the next line is read whole.
    void skipRestOfLine()
    {
        while (tok.Token() != QLatin1String("EOL") && tok.Token() != QLatin1String("EOF"))
            tok.NextToken();
    }

    Outcome number(float& value)
    {
        const QString& t = tok.NextToken();
        if (t == QLatin1String("EOL") || t == QLatin1String("EOF"))
            return Outcome::LineError; // a missing field
        if (const auto v = ModelNumbers::parseSingle(t)) {
            value = *v;
            return Outcome::Ok;
        }
        // A field shaped like a number whose magnitude overflows a Single costs only its line; any
        // other text stops the reading.
        if (ModelNumbers::looksNumeric(t))
            return Outcome::LineError; // too large for its field
        fatal = QStringLiteral("Model file error: \"%1\" is not a number.").arg(t);
        return Outcome::Fatal;
    }

    template <typename... Values>
    Outcome numbers(Values&... values)
    {
        Outcome outcome = Outcome::Ok;
        ((outcome = outcome == Outcome::Ok ? number(values) : outcome), ...);
        return outcome;
    }

    Outcome endOfLine() { return tok.NextToken() == QLatin1String("EOL") ? Outcome::Ok : Outcome::LineError; }

    // "RE x y" / "WE x y": the electrode's terminal node; the RE terminal lies two columns right of its picture.
    Outcome readElectrodeLine(Electrode& electrode, int terminalColumn)
    {
        float x = 0, y = 0;
        if (const Outcome o = numbers(x, y); o != Outcome::Ok)
            return o;
        // File coordinates are the grid column and row of the terminal, and the picture's top is
        // one row above it. For example, RE 10 5 gives left (10 - 2) * 16 = 128 and top (5 - 1) *
        // 16 = 64.
        const float top = SnapToGrid((y - 1) * Cell), left = SnapToGrid((x - float(terminalColumn)) * Cell);
        if (!pictureFits(left, top, electrode.Width))
            return Outcome::LineError;
        electrode.Top = top;
        electrode.Left = left;
        return endOfLine();
    }

    Outcome readComponentLine()
    {
        const QString typeName = tok.NextToken();
        // The type is checked against the catalogue before any numbers are read; an unknown type
        // costs only the line.
        if (m.catalogue().FindComponentType(typeName) < 0)
            return Outcome::LineError;
        float col = 0, row = 0;
        if (const Outcome o = numbers(col, row); o != Outcome::Ok)
            return o;
        if (!pictureFits(SnapToGrid(col * Cell), SnapToGrid((row - 1) * Cell), ElementRecord::Width))
            return Outcome::LineError;
        m.SetDragOffset(0, 0);
        const int e = m.PlaceElement(typeName, col, row);
        // A result of 0 means placing failed; element slots start at 1.
        if (e == 0)
            return Outcome::LineError;
        ElementRecord& el = m.Elements[size_t(e)];
        // The Component line names each parameter in order. Limits are cleared and units come from
        // the catalogue's defaults for that position, so Limit lines read later can turn limits
        // back on.
        for (int j = 0; j < el.ParamCount; ++j) {
            const QString& name = tok.NextToken();
            if (name == QLatin1String("EOL") || name == QLatin1String("EOF"))
                return Outcome::LineError;
            ParamEntry& p = el.Params[size_t(j)];
            p.Name = name;
            p.LLEnabled = p.ULEnabled = 0;
            p.LLValue = p.ULValue = 0;
            p.Units = m.catalogue().DefaultUnits(el.TypeName, j);
            p.NormUnits = m.catalogue().DefaultNormUnits(el.TypeName, j);
        }
        return endOfLine();
    }

    // Slot 0 holds no element, so an element exists only when NextElement is above 1.
    ElementRecord* lastElement() { return m.NextElement > 1 ? &m.Elements[size_t(m.NextElement - 1)] : nullptr; }

    // The first value follows the keyword; each further one is the third word after the previous value.
    Outcome readInitialLines()
    {
        ElementRecord* el = lastElement();
        if (!el)
            return Outcome::LineError;
        // As the writer lays the values out, the two skipped words between values are the line end
        // and the next Initial keyword; those words are not checked.
        for (int j = 0; j < el->ParamCount; ++j) {
            if (j > 0) {
                tok.NextToken();
                tok.NextToken();
            }
            if (const Outcome o = number(el->Params[size_t(j)].Initial); o != Outcome::Ok)
                return o;
        }
        return endOfLine();
    }

    Outcome readLimitLine()
    {
        const QString name = tok.NextToken();
        ElementRecord* el = lastElement();
        if (!el)
            return Outcome::LineError;
        ParamEntry* p = nullptr;
        // The first parameter whose name matches exactly, letter case included, receives the
        // limit.
        for (int j = 0; j < el->ParamCount && !p; ++j)
            if (el->Params[size_t(j)].Name == name)
                p = &el->Params[size_t(j)];
        if (!p)
            return Outcome::LineError;
        const QString relation = tok.NextToken();
        float value = 0;
        // "<" sets the upper limit and ">" the lower one; any other relation is a line error.
        if (relation == QLatin1String("<")) {
            if (const Outcome o = number(value); o != Outcome::Ok)
                return o;
            p->ULEnabled = 1;
            p->ULValue = value;
        } else if (relation == QLatin1String(">")) {
            if (const Outcome o = number(value); o != Outcome::Ok)
                return o;
            p->LLEnabled = 1;
            p->LLValue = value;
        } else {
            return Outcome::LineError;
        }
        return endOfLine();
    }

    Outcome readWireLine()
    {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (const Outcome o = numbers(x1, y1, x2, y2); o != Outcome::Ok)
            return o;
        // Both ends, once snapped to the grid, must lie on the canvas, its borders included.
        if (!pointFits(SnapToGrid(x1 * Cell), SnapToGrid(y1 * Cell)) || !pointFits(SnapToGrid(x2 * Cell), SnapToGrid(y2 * Cell)))
            return Outcome::LineError;
        m.SetDragOffset(0, 0);
        if (m.AddWire(x1, y1, x2, y2) == 0)
            return Outcome::LineError;
        return endOfLine();
    }

    EditorModel& m;
    ModelTokenizer tok;
    QString fatal;
};

} // namespace

Result read(EditorModel& model, const QByteArray& text, const LineErrorHandler& onLineError)
{
    return Reader(model, text).run(onLineError);
}

Result readFile(EditorModel& model, const QString& path, const LineErrorHandler& onLineError)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Unable to open the model file %1.").arg(path)};
    // The size is checked before reading, so a file over 16 MiB is never read, and the read is
    // capped at the same size.
    if (file.size() > MaxFileSize)
        return {false, QStringLiteral("The model file %1 is too large to be a model.").arg(path)};
    return read(model, file.read(MaxFileSize), onLineError);
}

} // namespace ModelFileReader
