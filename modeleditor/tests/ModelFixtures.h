#pragma once
#include "CatalogueLoader.h"
#include "EditorModel.h"

#include <QByteArray>
#include <QString>

namespace Fixtures {

inline const ElementCatalogue& standard()
{
    static const ElementCatalogue catalogue = standardElementCatalogue();
    return catalogue;
}

// A model file as its lines are written, with "·" for each blank; every line ends in CR LF.
inline QByteArray lines(std::initializer_list<const char*> rows)
{
    QByteArray out;
    for (const char* row : rows)
        out += QString::fromUtf8(row).replace(QChar(0xB7), QLatin1Char(' ')).toLatin1() + "\r\n";
    return out;
}

// R1 in series with R2 parallel to C3, the electrodes at (2, 5) and (20, 5).
inline void buildSeriesParallelExample(EditorModel& m)
{
    m.RE.Left = 0;
    m.RE.Top = 64;
    m.WE.Left = 320;
    m.WE.Top = 64;
    const int r1 = m.PlaceElement("Cres", 4, 5); // named R1, R2, C3 by the running parameter number
    const int r2 = m.PlaceElement("Cres", 12, 3);
    const int c3 = m.PlaceElement("Ccap", 12, 8);
    m.Elements[size_t(r1)].Params[0].Initial = 10;
    m.Elements[size_t(r2)].Params[0].Initial = 100;
    m.Elements[size_t(c3)].Params[0].Initial = 0.00001f;
    m.AddWire(2, 5, 4, 5);
    m.AddWire(8, 5, 12, 3);
    m.AddWire(8, 5, 12, 8);
    m.AddWire(16, 3, 20, 5);
    m.AddWire(16, 8, 20, 5);
}

inline QByteArray seriesParallelEditorSection()
{
    return lines({"RE·2··5·", "WE·20··5·", "Component·Cres·4··5·R1·", "Initial··10·", "Limit·R1·>··0·",
                  "Component·Cres·12··3·R2·", "Initial··100·", "Limit·R2·>··0·", "Component·Ccap·12··8·C3·",
                  "Initial··1E-05·", "Limit·C3·>··0·", "Wire·2··5··4··5·", "Wire·8··5··12··3·", "Wire·8··5··12··8·",
                  "Wire·16··3··20··5·", "Wire·16··8··20··5·"});
}

inline QByteArray seriesParallelCompiledSections()
{
    return lines({"ParamList··3·", "·R1··10··1··0··0··0·ohms·ohms*cm^2", "·R2··100··1··0··0··0·ohms·ohms*cm^2",
                  "·C3··1E-05··1··0··0··0·F·F/cm^2", "CheqList··5·",
                  "·Cres··0···0···0···0···0···0···0···0···0···0·", "·Cres··1···0···0···0···0···0···0···0···0···0·",
                  "·Ccap··2···0···0···0···0···0···0···0···0···0·", "·Cpar··1···2···0···0···0···0···0···0···0···0·",
                  "·Cser··0···3···0···0···0···0···0···0···0···0·"});
}

} // namespace Fixtures
