#pragma once
// Shared by the circuit tests: the staged plug-in folder, model texts and a synthetic spectrum.
#include "CircuitFitCore.h"

#include <QString>
#include <complex>
#include <string>
#include <vector>

namespace CircuitTest {

using cplx = std::complex<double>;

QString stagedPluginFolder();     // the build's "Extended Components"
QString testPluginFolder();       // the test plug-ins with broken tables
void useStagedPlugins();
std::string testDataPath(const char* name); // a file of tests/data

// Writes text into a new file of a temporary folder that lives until the program ends.
QString writeModel(const std::string& text, const QString& name = QStringLiteral("model.mdl"));

// Rs + (Rct || CPE(Yo, a)) as a model file (parameters Rs, Rct, Yo, a; the limits of the elements).
std::string randlesCpeModel(double rs, double rct, double yo, double a);
cplx randlesCpe(double f, double rs, double rct, double yo, double a);

// The 60-point spectrum of randlesCpe from 0.1 Hz to 100 kHz, weights 1/|Z|^2.
CircuitFit::Spectrum randlesCpeSpectrum(double rs, double rct, double yo, double a);

} // namespace CircuitTest
