#pragma once
// Registers the analysis classes of this library (fits, filters, transforms, interpolation, background
// subtraction, Kramers-Kronig test) in the ClassRegistry. Runs when the library is loaded; calling it
// again changes nothing.
void registerAnalysisClasses();
