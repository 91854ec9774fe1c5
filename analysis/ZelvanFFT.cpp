#include "ZelvanFFT.h"

#include "AnalysisFrame.h"
#include "ZelvanTable.h"
#include "numeric/FourierTransform.h"

#include <cmath>


namespace {

// log2 of the count rounded to the nearest whole number, in single precision.
size_t transformLength(size_t count)
{
    const float exponent = std::floor(std::log(float(count)) / std::log(2.0f) + 0.5f);
    return size_t(1) << int(exponent);
}

} // namespace

ZelvanTable* ZelvanFFT::Calculate(const QVariant& data)
{
    const AnalysisFrame::ClassErrors fail{ClassName};
    const QString member = QStringLiteral("Calculate");
    const auto values = AnalysisFrame::floatsOf(data);
    if (!values)
        fail(member, QStringLiteral("Unable to access number of arguments (Data)."));
    const size_t n = values->size();
    for (size_t k = 0; k < n; ++k) // one value that is not finite makes every value of the spectrum NaN
        if (!std::isfinite((*values)[k]))
            fail(member, QStringLiteral("Data holds %1 at index %2; its values must be finite.")
                             .arg(double((*values)[k]))
                             .arg(k));
    if (n < 2)
        fail(member, QStringLiteral("Unable to perform fft due to failed memory allocation ."));

    // The work array has the transform's length: the first N values, zeros past the input's end.
    const size_t length = transformLength(n);
    std::vector<double> work(length, 0.0);
    for (size_t j = 0; j < std::min(n, length); ++j)
        work[j] = (*values)[j];
    const std::vector<FourierTransform::Complex> half = FourierTransform::realForward(work);

    const int rows = int(n / 2);
    FloatArray2D spectrum(2, rows);
    const float scale = float(length);
    for (int k = 0; k < rows; ++k) {
        // Above N/2 the spectrum of real values mirrors the lower half.
        const size_t index = size_t(k);
        const FourierTransform::Complex x = index <= length / 2 ? half[index] : std::conj(half[length - index]);
        spectrum.at(0, k) = float(x.real()) / scale;
        spectrum.at(1, k) = float(x.imag()) / scale;
    }
    return AnalysisFrame::resultTable(ClassName, member,
                                      {QStringLiteral("FFT"), QStringLiteral("Fourier Transform"),
                                       {QStringLiteral("REAL"), QStringLiteral("IMAG")},
                                       {QStringLiteral("Real"), QStringLiteral("Imaginary")},
                                       {QString(), QString()}},
                                      spectrum);
}
