// Calls ZelvanTafelFit.Region as a script would, with settings and a polarisation curve read from the input; every
// call must end in the member's own failure or in an answer that keeps the region's promises (the rows kept are
// rows given, in their order; with a window none lies outside it or has no potential).
//
// The input: byte 0 says whether Rows is given (bit 0) and how the points are written (bit 1: as raw floats);
// then each setting (Ecorr, Inner, Outer, SlopeSpan, Bend, LoneDecades) as one byte: 0 not given, 1 to 15 one
// of the values below, anything else a raw double in the next 8 bytes; with Rows, a count byte and one byte a
// row; then the points, a sweep written as steps of potential and log10 |I| in 16-bit steps, or raw floats.
#include "AutomationError.h"
#include "ZelvanTafelFit.h"

#include <QList>
#include <QVariantMap>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    std::uint8_t byte() { return empty() ? 0 : m_data[m_at++]; }
    template <typename T>
    T raw()
    {
        T value{};
        std::uint8_t bytes[sizeof(T)] = {};
        for (auto& b : bytes)
            b = byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

constexpr double Inf = std::numeric_limits<double>::infinity();
const double Values[] = {std::nan(""), Inf,  -Inf,    0.0,    -0.0, -0.04, 0.04, 0.7,
                         0.5,          1.0,  0.25,    1e-300, 1e300, 5e-7,  -1e9};

QVariant settingOf(Input& in)
{
    const std::uint8_t kind = in.byte();
    if (kind == 0)
        return {};
    if (kind <= std::size(Values))
        return Values[kind - 1];
    return in.raw<double>();
}

// A sweep: potentials in steps of 1/20000 V (a step's sign turns the sweep), currents as log10 |I| in steps of
// 1/2000 decade with the sign of the step's low bit; a step of -32768 stands for a cell that is not a number.
void sweep(Input& in, QList<float>& e, QList<float>& i)
{
    double potential = -0.3, decades = -6;
    while (!in.empty() && e.size() < 4096) {
        const auto de = in.raw<std::int16_t>(), dl = in.raw<std::int16_t>();
        potential += de / 20000.0;
        decades += dl / 2000.0;
        e.append(de == INT16_MIN ? std::nanf("") : float(potential));
        const double magnitude = std::pow(10.0, std::fmod(decades, 30.0));
        i.append(dl == INT16_MIN ? std::nanf("") : float((dl & 1 ? -1 : 1) * magnitude));
    }
}

void rawPoints(Input& in, QList<float>& e, QList<float>& i)
{
    while (!in.empty() && e.size() < 2048) {
        e.append(in.raw<float>());
        i.append(in.raw<float>());
    }
}

bool inWindow(double eta, double inner, double end) { return eta >= inner - 1e-6 && eta <= end + 1e-6; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t form = in.byte();
    static const char* const Names[] = {"Ecorr", "Inner", "Outer", "SlopeSpan", "Bend", "LoneDecades"};
    QVariantMap settings;
    for (const char* name : Names)
        if (const QVariant v = settingOf(in); v.isValid())
            settings.insert(QLatin1String(name), v);
    QList<float> rowsGiven;
    if (form & 1)
        for (int k = in.byte(); k > 0; --k)
            rowsGiven.append(float(in.byte()) - 2); // -2 and -1: no row
    QList<float> e, i;
    if (form & 2)
        rawPoints(in, e, i);
    else
        sweep(in, e, i);

    ZelvanTafelFit fit;
    QVariantMap r;
    try {
        r = fit.Region(QVariant::fromValue(e), QVariant::fromValue(i),
                       form & 1 ? QVariant::fromValue(rowsGiven) : QVariant(), settings);
    } catch (const AutomationError& error) {
        if (!error.description().startsWith(QStringLiteral("CZelvanTafelFit:Region - ")))
            std::abort();
        return 0;
    }
    // The answer keeps its promises.
    const double ecorr = settings.value(QStringLiteral("Ecorr")).toDouble();
    const double inner = settings.value(QStringLiteral("Inner"), 0.0).toDouble();
    const double outer = settings.value(QStringLiteral("Outer"), Inf).toDouble();
    const bool windowed = std::isfinite(outer);
    const double ends[2] = {r.value(QStringLiteral("AnodicEnd")).toDouble(),
                            r.value(QStringLiteral("CathodicEnd")).toDouble()};
    if (windowed && !(ends[0] <= outer && ends[1] <= outer))
        std::abort();
    const QList<int> kept = r.value(QStringLiteral("Rows")).value<QList<int>>();
    qsizetype from = 0; // the kept rows come in the order of the rows given
    for (const int k : kept) {
        if (k < 0 || k >= e.size())
            std::abort();
        if (form & 1) {
            while (from < rowsGiven.size() && rowsGiven[from] != float(k))
                ++from;
            if (from++ == rowsGiven.size())
                std::abort();
        }
        const double eta = double(e[k]) - ecorr;
        if (windowed && !inWindow(std::fabs(eta), inner, ends[eta > 0 ? 0 : 1]))
            std::abort();
    }
    const int leftOut = r.value(QStringLiteral("LeftOut")).toInt();
    if (leftOut < 0 || leftOut > (form & 1 ? rowsGiven.size() : e.size()))
        std::abort();
    const int transient = r.value(QStringLiteral("Transient")).toInt();
    if (transient < 0 || transient > leftOut)
        std::abort();
    // each side's reach lies within the window (NaN: no window, or no row kept on that side)
    for (const char* side : {"AnodicReach", "CathodicReach"}) {
        const double reach = r.value(QLatin1String(side)).toDouble();
        if (!std::isnan(reach) && !(windowed && inWindow(reach, inner, outer)))
            std::abort();
    }
    return 0;
}
