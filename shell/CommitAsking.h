#pragma once
#include "AutomationError.h"

#include <QString>
#include <optional>

class CompoundFile;
class ShellContext;

// Commits a script or project file. When another copy of the program committed the file since it was read,
// the user is asked whether to overwrite those changes; Yes commits with force.
struct CommitOutcome
{
    enum class Kind { Committed, Declined, Failed };
    Kind kind = Kind::Committed;
    std::optional<AutomationError> error; // set for Failed

    bool committed() const { return kind == Kind::Committed; }
};

CommitOutcome commitAsking(CompoundFile& file, const QString& path, const ShellContext& shell);
