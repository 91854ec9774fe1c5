#pragma once
#include "ZelvanComponentContract.h"

// The library's own circuit elements, in the layout of a plug-in's table: Cres, Ccap, Cind, Cwar, Ccpe,
// Ctanhyp, Ccothyp, Cger, Cbiquad, then the terminating record.
constexpr int StandardComponentCount = 9;
constexpr int StandardEditorComponentCount = 8; // Cbiquad has no descriptors and is not offered to the editor
extern const ComponentRecord StandardCompLib[StandardComponentCount + 1];

// The terminating record that closes both element tables.
const ComponentRecord& terminatingComponentRecord();
