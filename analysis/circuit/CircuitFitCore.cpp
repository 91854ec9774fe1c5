#include "CircuitFitCore.h"

#include "CircuitFault.h"

#include <cmath>

namespace CircuitFit {

namespace {

VEX_INLINE bool withinLimitsBody(const ZelvanModel& model)
{
    for (int i = 0; i < model.ParamCount; ++i) {
        const auto& p = model.Params[size_t(i)];
        const double v = model.ParamValues[size_t(i)];
        if ((p.LLTest && v < p.LLValue) || (p.ULTest && v > p.ULValue))
            return false;
    }
    return true;
}

} // namespace

VEX_DISPATCHED(bool, withinLimits, (const ZelvanModel& model), (model))

std::vector<int> freeParameters(const ZelvanModel& model)
{
    std::vector<int> free;
    for (int i = 0; i < model.ParamCount; ++i)
        if (!model.ParamLocks[size_t(i)])
            free.push_back(i);
    return free;
}

namespace {

VEX_INLINE bool computeCurvatureBody(ZelvanModel& model, const Spectrum& data, const std::vector<int>& free,
                                     Curvature& out)
{
    const int nf = int(free.size());
    out.chiSquare = 0.0;
    for (int i = 0; i < nf; ++i) {
        out.beta[size_t(i)] = 0.0;
        for (int j = 0; j <= i; ++j)
            out.alpha[size_t(i)][size_t(j)] = 0.0;
    }
    if (!withinLimitsBody(model))
        return false;
    try {
        std::array<const double*, N> d{};
        for (int k = 0; k < data.count(); ++k) {
            if (!data.use[size_t(k)])
                continue;
            model.Frequency = data.frequency[size_t(k)];
            model.Evaluate();
            const double w = data.weight(k);
            const auto& z = model.rootZ();
            const double dr = data.real[size_t(k)] - z[0], di = data.imag[size_t(k)] - z[1];
            for (int i = 0; i < nf; ++i)
                d[size_t(i)] = model.rootDerivative(free[size_t(i)]).data();
            for (int i = 0; i < nf; ++i) {
                const double* a = d[size_t(i)];
                auto& row = out.alpha[size_t(i)];
                for (int j = 0; j <= i; ++j) {
                    const double* b = d[size_t(j)];
                    row[size_t(j)] += w * (a[0] * b[0] + a[1] * b[1]);
                }
                out.beta[size_t(i)] += w * (dr * a[0] + di * a[1]);
            }
            out.chiSquare += w * (dr * dr + di * di);
        }
    } catch (const CircuitFaultError&) {
        out.chiSquare = -1.0;
        return false;
    }
    bool finite = std::isfinite(out.chiSquare);
    for (int i = 0; i < nf; ++i) {
        finite = finite && std::isfinite(out.beta[size_t(i)]);
        for (int j = 0; j <= i; ++j) {
            finite = finite && std::isfinite(out.alpha[size_t(i)][size_t(j)]);
            out.alpha[size_t(j)][size_t(i)] = out.alpha[size_t(i)][size_t(j)];
        }
    }
    if (!finite)
        out.chiSquare = -1.0;
    return finite;
}

} // namespace

VEX_DISPATCHED(bool, computeCurvature,
               (ZelvanModel& model, const Spectrum& data, const std::vector<int>& free, Curvature& out),
               (model, data, free, out))

namespace {

VEX_INLINE void gaussJordanBody(Matrix& a, int n, Vector& b)
{
    std::array<int, N> indexRow{}, indexColumn{}, pivotCount{};
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        int row = 0, column = 0;
        for (int j = 0; j < n; ++j) {
            if (pivotCount[size_t(j)] == 1)
                continue;
            for (int k = 0; k < n; ++k) {
                if (pivotCount[size_t(k)] == 0) {
                    if (std::fabs(a[size_t(j)][size_t(k)]) >= big) {
                        big = std::fabs(a[size_t(j)][size_t(k)]);
                        row = j;
                        column = k;
                    }
                } else if (pivotCount[size_t(k)] > 1) {
                    raiseCircuitFault(CircuitFault::PivotUsedTwice);
                }
            }
        }
        ++pivotCount[size_t(column)];
        if (row != column) {
            std::swap(a[size_t(row)], a[size_t(column)]);
            std::swap(b[size_t(row)], b[size_t(column)]);
        }
        indexRow[size_t(i)] = row;
        indexColumn[size_t(i)] = column;
        auto& pivotRow = a[size_t(column)];
        if (pivotRow[size_t(column)] == 0.0 || !std::isfinite(pivotRow[size_t(column)]))
            raiseCircuitFault(CircuitFault::ZeroPivot);
        const double inverse = 1.0 / pivotRow[size_t(column)];
        pivotRow[size_t(column)] = 1.0;
        for (int k = 0; k < n; ++k)
            pivotRow[size_t(k)] *= inverse;
        b[size_t(column)] *= inverse;
        for (int r = 0; r < n; ++r) {
            if (r == column)
                continue;
            auto& other = a[size_t(r)];
            const double factor = other[size_t(column)];
            other[size_t(column)] = 0.0;
            for (int k = 0; k < n; ++k)
                other[size_t(k)] -= pivotRow[size_t(k)] * factor;
            b[size_t(r)] -= b[size_t(column)] * factor;
        }
    }
    for (int l = n - 1; l >= 0; --l) {
        if (indexRow[size_t(l)] == indexColumn[size_t(l)])
            continue;
        for (int k = 0; k < n; ++k)
            std::swap(a[size_t(k)][size_t(indexRow[size_t(l)])], a[size_t(k)][size_t(indexColumn[size_t(l)])]);
    }
}

} // namespace

VEX_DISPATCHED(void, gaussJordan, (Matrix& a, int n, Vector& b), (a, n, b))

double chiSquareQuantile(int degrees)
{
    static constexpr double table[N + 1] = {0.0,  2.71, 4.61, 6.25,  7.78,  9.24,  10.6,  12.0,  13.4,
                                            14.7, 16.0, 17.3, 18.5,  19.8,  21.1,  22.3,  23.5,  24.7,
                                            25.99, 27.2, 28.41, 29.62, 30.81, 32.01, 33.2, 34.38};
    return degrees >= 0 && degrees <= N ? table[degrees] : 0.0;
}

namespace {

VEX_INLINE void setErrorEstimatesBody(ZelvanModel& model, const std::vector<int>& free, const Matrix& covariance)
{
    const double q = chiSquareQuantile(model.ParamCount);
    for (int i = 0; i < model.ParamCount; ++i)
        model.ParamErrors[size_t(i)] = 0.0;
    for (size_t i = 0; i < free.size(); ++i)
        model.ParamErrors[size_t(free[i])] = std::sqrt(0.0001 * std::fabs(q * covariance[i][i]));
}

} // namespace

VEX_DISPATCHED(void, setErrorEstimates, (ZelvanModel& model, const std::vector<int>& free, const Matrix& covariance),
               (model, free, covariance))

} // namespace CircuitFit
