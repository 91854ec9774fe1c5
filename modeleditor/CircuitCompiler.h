#pragma once
#include "EditorModel.h"

#include <QString>
#include <array>
#include <vector>

// One entry of the connection list: an element (its operands are the compiled positions of its parameters)
// or "Cser"/"Cpar" combining two earlier entries.
struct CheqEntry
{
    QString Name;
    std::array<int, 11> Operands{};
};

// What a failed compile tells the user.
struct CompileMessage
{
    enum class Icon { None, Warning, Error };
    QString text;
    QString title; // empty: the program's title
    Icon icon = Icon::None;
};

struct CompileResult
{
    bool ok = false;
    std::vector<ParamEntry> CompiledParams;
    std::vector<CheqEntry> CheqEntries;
    CompileMessage message; // when not ok
};

// Turns the drawing into the parameter list (parameters of equal name are one) and the connection list
// (elements, then series and parallel combinations, the last being the circuit between the electrodes).
// Sets the node, net and list-index fields of the drawing and its selection frames as it goes; a wiring
// error shows the frame of an element (or electrode) on the faulty net.
class CircuitCompiler
{
public:
    static constexpr int MaxParams = 25;
    static constexpr int MaxEntries = 41;

    static CompileResult CompileModel(EditorModel& model);

    // The texts of the failures.
    static QString tooManyParameters();
    static QString noElements();
    static QString tooManyComponents();
    static QString wiringError();
};
