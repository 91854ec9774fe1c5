/*
 * Builds the fixtures that the circuit tests share: folder paths resolved through TestSupport, a
 * writer of temporary model files, and one Rs + (Rct || CPE) circuit given both as model text and
 * as a closed-form impedance. The spectrum builder samples that closed form, so a fit can be
 * checked against the parameters that made it. useStagedPlugins points the registry at the staged
 * folder and rescans, so it must run before a lookup of a plug-in element.
 */
#include "CircuitTestSupport.h"

#include "ComponentRegistry.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

namespace CircuitTest {

QString stagedPluginFolder()
{
    return TestSupport::stagePath(QStringLiteral("Extended Components"));
}

QString testPluginFolder()
{
    return TestSupport::buildPath(QStringLiteral("analysis/circuit/test-plugins"));
}

std::string testDataPath(const char* name)
{
    return TestSupport::sourcePath(QStringLiteral("analysis/circuit/tests/data/") + QLatin1String(name)).toStdString();
}

void useStagedPlugins()
{
    ComponentRegistry::setPluginFolder(stagedPluginFolder());
    ComponentRegistry::ScanPlugins();
}

QString writeModel(const std::string& text, const QString& name)
{
    // Static, so every call writes into the same folder; a second call with the same name
    // truncates and replaces the earlier file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.data(), qint64(text.size()));
    return path;
}

std::string randlesCpeModel(double rs, double rct, double yo, double a)
{
    char buffer[600];
    // %.17g prints enough digits to round-trip a double, so the parsed model holds exactly the
    // values passed in.
    std::snprintf(buffer, sizeof buffer,
                  "ParamList  4 \r\n"
                  " Rs  %.17g  1  0  0  0 ohms ohms*cm^2\r\n"
                  " Rct  %.17g  1  0  0  0 ohms ohms*cm^2\r\n"
                  " Yo  %.17g  1  0  0  0 S*s^a S*s^a/cm^2\r\n"
                  " a  %.17g  1  0  1  1  \r\n"
                  "CheqList  5 \r\n"
                  " Cres  0   0   0   0   0   0   0   0   0   0 \r\n"
                  " Cres  1   0   0   0   0   0   0   0   0   0 \r\n"
                  " Ccpe  2   3   0   0   0   0   0   0   0   0 \r\n"
                  " Cpar  1   2   0   0   0   0   0   0   0   0 \r\n"
                  " Cser  0   3   0   0   0   0   0   0   0   0 \r\n",
                  rs, rct, yo, a);
    return buffer;
}

cplx randlesCpe(double f, double rs, double rct, double yo, double a)
{
    // std::pow takes the principal branch of (jω)^a; with a = 1 this becomes the capacitor
    // 1/(jωYo).
    const cplx cpe = 1.0 / (yo * std::pow(cplx(0.0, 2.0 * M_PI * f), a));
    return rs + rct * cpe / (rct + cpe);
}

CircuitFit::Spectrum randlesCpeSpectrum(double rs, double rct, double yo, double a)
{
    CircuitFit::Spectrum s;
    for (int k = 0; k < 60; ++k) {
        // k = 0 gives 10^-1 = 0.1 Hz and k = 59 gives 10^5 = 100 kHz, so the 60 points are evenly
        // spaced in log f.
        const double f = std::pow(10.0, -1.0 + 6.0 * k / 59.0);
        // The impedance is evaluated at the float-rounded frequency that is stored, so stored
        // frequency and stored impedance match exactly.
        const cplx z = randlesCpe(double(float(f)), rs, rct, yo, a);
        s.frequency.push_back(float(f));
        s.real.push_back(float(z.real()));
        s.imag.push_back(float(z.imag()));
        s.modulus.push_back(float(std::abs(z)));
        // Every point gets zsig 1 and use flag 1, so no point is left out.
        s.zsig.push_back(1.0f);
        s.use.push_back(1);
    }
    return s;
}

} // namespace CircuitTest
