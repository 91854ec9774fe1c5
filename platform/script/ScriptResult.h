#pragma once
#include "StorageResult.h"

// The result numbers of runs, beside those of the storages (StorageResult).
namespace ScriptResult {
constexpr qint32 NoSuchProcedure = qint32(0x8004053E); // the module or procedure does not exist
constexpr qint32 NotRunnable = qint32(0x80040526);     // the procedure needs arguments it was not given
constexpr qint32 Interrupted = qint32(0x800A0012);     // the run took too long and was stopped
constexpr qint32 SyntaxError = qint32(0x800A03EA);     // a module's code cannot be compiled
constexpr qint32 RunFailed = qint32(0x800A01B6);       // the script raised an error without a number of its own
constexpr qint32 NoProject = qint32(0x80040504);       // the storage holds no script project
} // namespace ScriptResult
