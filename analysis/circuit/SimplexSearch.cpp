/*
 * Fits a model's free parameters to a spectrum by downhill simplex, then estimates their errors
 * from a curvature matrix. run picks one of two builds of runBody, which calls buildInitial,
 * search and estimateErrors in that order and then keeps the free-parameter map and the first m_n
 * vertices for a later run that continues from them. buildInitial sets m_map and m_n, which
 * setValues and every later step index by. search keeps m_y, m_sums and the best, worst and
 * next-worst indices in step with m_vertices. estimateErrors reads derivatives from the model or,
 * for models without them, estimates them from the final simplex.
 */
#include "SimplexSearch.h"

#include "CircuitFault.h"

#include <algorithm>
#include <cmath>

namespace CircuitFit {
namespace {

// The derivatives switch of a model off for a scope.
class DerivativesOff
{
public:
    // Saves the current switch and restores it in the destructor, so the model gets its setting
    // back on any exit from the scope.
    explicit DerivativesOff(ZelvanModel& model) : m_model(model), m_was(model.derivatives())
    {
        model.setDerivatives(false);
    }
    ~DerivativesOff() { m_model.setDerivatives(m_was); }

private:
    ZelvanModel& m_model;
    bool m_was;
};

// Where the first step of the simplex moves a start value x, by the limits that are enabled.
VEX_INLINE double movedStart(double x, bool hasLower, double lower, bool hasUpper, double upper)
{
    // A tenth of the range is added; a result within 1e-20 of either limit falls back to a tenth
    // of the way up from lower. Example: lower 0, upper 10, x 9.5 gives 10.5, which is at or past
    // upper, so 1.0.
    if (hasLower && hasUpper) {
        double v = x + 0.1 * (upper - lower);
        if (v >= upper - 1e-20)
            v = 0.1 * upper + 0.9 * lower;
        if (v <= lower + 1e-20)
            v = 0.1 * upper + 0.9 * lower;
        return v;
    }
    // A value on its only limit moves away from it (the usual step would not move it at all).
    if (hasLower)
        return x != lower ? x + 0.9 * (x - lower) : (x == 0.0 ? 0.1 : x + std::fabs(x));
    if (hasUpper)
        return x != upper ? x - 0.9 * (upper - x) : (x == 0.0 ? -0.1 : x - std::fabs(x));
    // Without limits x doubles, and zero moves to 0.1.
    return x == 0.0 ? 0.1 : 2.0 * x;
}

// LU decomposition (Crout, implicit row scaling, partial pivoting); false for a row of zeros.
VEX_INLINE bool luDecompose(std::vector<std::vector<double>>& a, std::vector<int>& index)
{
    // Precondition: a is n by n. It is overwritten with L (below the diagonal, unit diagonal
    // implied) and U, and index records each row swap for luSolve.
    const int n = int(a.size());
    std::vector<double> scale(size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
            big = std::max(big, std::fabs(a[size_t(i)][size_t(j)]));
        if (big == 0.0 || !std::isfinite(big))
            return false;
        // The reciprocal of each row's largest magnitude, so pivots are chosen by size relative to
        // their own row.
        scale[size_t(i)] = 1.0 / big;
    }
    index.assign(size_t(n), 0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[size_t(i)][size_t(j)];
            for (int k = 0; k < i; ++k)
                sum -= a[size_t(i)][size_t(k)] * a[size_t(k)][size_t(j)];
            a[size_t(i)][size_t(j)] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            double sum = a[size_t(i)][size_t(j)];
            for (int k = 0; k < j; ++k)
                sum -= a[size_t(i)][size_t(k)] * a[size_t(k)][size_t(j)];
            a[size_t(i)][size_t(j)] = sum;
            const double dum = scale[size_t(i)] * std::fabs(sum);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (j != imax) {
            std::swap(a[size_t(imax)], a[size_t(j)]);
            // Row j's scale is not needed again after the swap, so only the slot of the row moved
            // to imax is updated.
            scale[size_t(imax)] = scale[size_t(j)];
        }
        index[size_t(j)] = imax;
        // A zero pivot becomes 1e-20, so a singular matrix gives huge values instead of a division
        // by zero.
        if (a[size_t(j)][size_t(j)] == 0.0)
            a[size_t(j)][size_t(j)] = 1e-20;
        if (j != n - 1) {
            const double inv = 1.0 / a[size_t(j)][size_t(j)];
            for (int i = j + 1; i < n; ++i)
                a[size_t(i)][size_t(j)] *= inv;
        }
    }
    return true;
}

VEX_INLINE void luSolve(const std::vector<std::vector<double>>& a, const std::vector<int>& index,
                        std::vector<double>& b)
{
    const int n = int(a.size());
    // Undoes the row swaps as it goes; ii is the first nonzero entry of b (or -1), so the forward
    // pass skips leading zeros.
    int ii = -1;
    for (int i = 0; i < n; ++i) {
        const int ip = index[size_t(i)];
        double sum = b[size_t(ip)];
        b[size_t(ip)] = b[size_t(i)];
        if (ii >= 0)
            for (int j = ii; j < i; ++j)
                sum -= a[size_t(i)][size_t(j)] * b[size_t(j)];
        else if (sum != 0.0)
            ii = i;
        b[size_t(i)] = sum;
    }
    // Back substitution with U.
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[size_t(i)];
        for (int j = i + 1; j < n; ++j)
            sum -= a[size_t(i)][size_t(j)] * b[size_t(j)];
        b[size_t(i)] = sum / a[size_t(i)][size_t(i)];
    }
}

} // namespace

VEX_INLINE void SimplexSearch::setValues(ZelvanModel& model, const Vertex& v) const
{
    // Coordinate j goes to parameter m_map[j]; locked parameters keep their values.
    for (int j = 0; j < m_n; ++j)
        model.ParamValues[size_t(m_map[size_t(j)])] = v[size_t(j)];
}

VEX_INLINE double SimplexSearch::objective(ZelvanModel& model, const Spectrum& data, const Vertex& v) const
{
    setValues(model, v);
    // Out-of-limits points score Infeasible, the largest double, so they rank no better than any
    // feasible point. Otherwise the score is the weighted sum of squared real and imaginary
    // residuals over the used points.
    if (!withinLimits(model))
        return Infeasible;
    double sum = 0.0;
    for (int k = 0; k < data.count(); ++k) {
        if (!data.use[size_t(k)])
            continue;
        model.Frequency = data.frequency[size_t(k)];
        model.Evaluate();
        const auto& z = model.rootZ();
        const double dr = data.real[size_t(k)] - z[0], di = data.imag[size_t(k)] - z[1];
        sum += data.weight(k) * (dr * dr + di * di);
    }
    // A value that is not a number ranks as the worst possible.
    return std::isnan(sum) ? Infeasible : sum;
}

VEX_INLINE void SimplexSearch::buildInitial(const ZelvanModel& model, const SimplexOptions& options)
{
    // m_map lists free parameters ascending, then locked ones descending; only the first m_n
    // entries are used as coordinates.
    const int count = model.ParamCount;
    m_map.clear();
    for (int i = 0; i < count; ++i)
        if (!model.ParamLocks[size_t(i)])
            m_map.push_back(i);
    m_n = int(m_map.size());
    for (int i = count - 1; i >= 0; --i)
        if (model.ParamLocks[size_t(i)])
            m_map.push_back(i);

    // Vertex 0 is the start; vertex j+1 differs from it only in coordinate j.
    m_vertices.assign(size_t(m_n + 1), Vertex(size_t(m_n), 0.0));
    for (int j = 0; j < m_n; ++j)
        m_vertices[0][size_t(j)] = model.ParamValues[size_t(m_map[size_t(j)])];
    // One moved vertex for every free parameter.
    for (int j = 0; j < m_n; ++j) {
        const auto& p = model.Params[size_t(m_map[size_t(j)])];
        Vertex& v = m_vertices[size_t(j + 1)];
        v = m_vertices[0];
        v[size_t(j)] = movedStart(v[size_t(j)], p.LLTest != 0, p.LLValue, p.ULTest != 0, p.ULValue);
    }
    // Vertex j takes the saved vertex from the position where parameter m_map[j] appears in the
    // saved map. Only the first min(m_n, saved count) coordinates are copied, and the others keep
    // their built values.
    if (!options.continueFromSaved || m_savedMap.empty())
        return;
    const int savedN = int(m_savedMap.size());
    const int width = std::min(m_n, savedN);
    for (int j = 0; j < m_n; ++j) {
        const auto found = std::find(m_savedMap.begin(), m_savedMap.end(), m_map[size_t(j)]);
        if (found == m_savedMap.end())
            continue;
        const Vertex& saved = m_savedVertices[size_t(found - m_savedMap.begin())];
        std::copy_n(saved.begin(), width, m_vertices[size_t(j)].begin());
    }
}

VEX_INLINE void SimplexSearch::rank()
{
    // Worst and next-worst start from vertices 0 and 1, then one pass updates them. Example: y =
    // {3, 1, 5} ends with best 1, worst 2, next-worst 0.
    const int count = int(m_y.size());
    m_best = 0;
    for (int i = 1; i < count; ++i)
        if (m_y[size_t(i)] < m_y[size_t(m_best)])
            m_best = i;
    if (m_y[1] < m_y[0]) {
        m_worst = 0;
        m_nextWorst = 1;
    } else {
        m_worst = 1;
        m_nextWorst = 0;
    }
    for (int i = 0; i < count; ++i) {
        if (m_y[size_t(i)] > m_y[size_t(m_worst)]) {
            m_nextWorst = m_worst;
            m_worst = i;
        } else if (m_y[size_t(i)] > m_y[size_t(m_nextWorst)] && i != m_worst) {
            m_nextWorst = i;
        }
    }
}

VEX_INLINE double SimplexSearch::trial(ZelvanModel& model, const Spectrum& data, double factor)
{
    // With c the centroid of the vertices other than the worst, t = (1 - factor) c + factor worst.
    // So -1 reflects the worst through c, 0.5 contracts halfway, and 2 on an already reflected
    // worst goes twice as far. m_sums must hold the sum of all vertices.
    const double a = (1.0 - factor) / m_n, b = a - factor;
    Vertex& t = m_trial;
    const Vertex& worst = m_vertices[size_t(m_worst)];
    for (int j = 0; j < m_n; ++j)
        t[size_t(j)] = a * m_sums[size_t(j)] - b * worst[size_t(j)];
    const double y = objective(model, data, t);
    // The trial point replaces the worst vertex only when it scores lower; m_sums is then
    // corrected by the change instead of being summed again.
    if (y < m_y[size_t(m_worst)]) {
        m_y[size_t(m_worst)] = y;
        for (int j = 0; j < m_n; ++j)
            m_sums[size_t(j)] += t[size_t(j)] - worst[size_t(j)];
        std::swap(m_vertices[size_t(m_worst)], m_trial);
    }
    return y;
}

VEX_INLINE void SimplexSearch::search(ZelvanModel& model, const Spectrum& data, const SimplexOptions& options,
                                      SimplexOutcome& outcome)
{
    DerivativesOff off(model);
    m_y.assign(size_t(m_n + 1), 0.0);
    m_sums.assign(size_t(m_n), 0.0);
    m_trial.assign(size_t(m_n), 0.0);
    for (int i = 0; i <= m_n; ++i)
        m_y[size_t(i)] = objective(model, data, m_vertices[size_t(i)]);
    int hits = 0;
    for (;;) {
        rank();
        ++outcome.iterations;
        const double yw = m_y[size_t(m_worst)], yb = m_y[size_t(m_best)];
        // Halves first, so that two huge values do not overflow; two zeros are no spread at all.
        const double mean = 0.5 * std::fabs(yw) + 0.5 * std::fabs(yb);
        const double spread = (mean > 0.0 ? std::fabs(yw - yb) / mean : 0.0) + 1e-20;
        outcome.spread = spread;
        // hits is never reset, so five passes under the tolerance in total end the search, not
        // necessarily in a row.
        if (spread < options.tolerance && ++hits >= 5)
            break;
        if (outcome.iterations >= options.maxIterations) {
            outcome.iterationLimit = true;
            break;
        }
        // Sums are rebuilt from every vertex on each iteration, so rounding from the incremental
        // updates does not build up.
        for (double& sum : m_sums)
            sum = 0.0;
        for (const Vertex& v : m_vertices)
            for (int j = 0; j < m_n; ++j)
                m_sums[size_t(j)] += v[size_t(j)];
        // Reflect; if that matches the best, expand further. If it is still no better than the
        // next-worst, contract; if the contraction does not beat the worst value from before it,
        // shrink every vertex halfway toward the best.
        const double yt = trial(model, data, -1.0);
        if (yt <= m_y[size_t(m_best)]) {
            trial(model, data, 2.0);
        } else if (yt >= m_y[size_t(m_nextWorst)]) {
            const double remembered = m_y[size_t(m_worst)];
            if (trial(model, data, 0.5) >= remembered) {
                const Vertex& best = m_vertices[size_t(m_best)];
                for (int i = 0; i <= m_n; ++i) {
                    if (i == m_best)
                        continue;
                    for (int j = 0; j < m_n; ++j)
                        m_vertices[size_t(i)][size_t(j)] = 0.5 * (m_vertices[size_t(i)][size_t(j)] + best[size_t(j)]);
                    m_y[size_t(i)] = objective(model, data, m_vertices[size_t(i)]);
                }
            }
        }
    }
    // The model is left holding the best vertex, and chiSquare is that vertex's score.
    setValues(model, m_vertices[size_t(m_best)]);
    outcome.chiSquare = m_y[size_t(m_best)];
}

// Derivatives of the impedance at the model's frequency with respect to the free parameters, from the
// impedance at the other vertices; false when the vertex differences are singular.
VEX_INLINE bool SimplexSearch::simplexDerivatives(ZelvanModel& model, std::vector<std::array<double, 2>>& g)
{
    DerivativesOff off(model);
    const Vertex& best = m_vertices[size_t(m_best)];
    setValues(model, best);
    model.Evaluate();
    const auto z0 = model.rootZ();
    std::vector<std::vector<double>> a;
    std::vector<double> dRe, dIm;
    // Each non-best vertex gives one row of parameter differences from the best and one impedance
    // difference, so there are m_n rows. Solving the system gives the linear slopes in real and
    // imaginary parts.
    for (int v = 0; v <= m_n; ++v) {
        if (v == m_best)
            continue;
        std::vector<double> row(static_cast<size_t>(m_n));
        for (int j = 0; j < m_n; ++j)
            row[size_t(j)] = m_vertices[size_t(v)][size_t(j)] - best[size_t(j)];
        a.push_back(std::move(row));
        setValues(model, m_vertices[size_t(v)]);
        model.Evaluate();
        dRe.push_back(model.rootZ()[0] - z0[0]);
        dIm.push_back(model.rootZ()[1] - z0[1]);
    }
    // The best values go back into the model, so the caller's Evaluate runs at the best vertex.
    setValues(model, best);
    std::vector<int> index;
    if (!luDecompose(a, index))
        return false;
    luSolve(a, index, dRe);
    luSolve(a, index, dIm);
    g.resize(size_t(m_n));
    for (int j = 0; j < m_n; ++j)
        g[size_t(j)] = {dRe[size_t(j)], dIm[size_t(j)]};
    return true;
}

VEX_INLINE void SimplexSearch::estimateErrors(ZelvanModel& model, const Spectrum& data, SimplexOutcome& outcome)
{
    setValues(model, m_vertices[size_t(m_best)]);
    if (!withinLimits(model))
        raiseCircuitFault(CircuitFault::MathError);
    // The indices of the free parameters, in coordinate order, for rootDerivative and
    // setErrorEstimates.
    const std::vector<int> free(m_map.begin(), m_map.begin() + m_n);
    Matrix alpha{};
    Vector rhs{};
    double chi = 0.0;
    std::vector<std::array<double, 2>> g(static_cast<size_t>(m_n));
    for (int k = 0; k < data.count(); ++k) {
        if (!data.use[size_t(k)])
            continue;
        model.Frequency = data.frequency[size_t(k)];
        if (!model.lmCompatible()) {
            int restarts = 0;
            // A singular difference matrix is nudged by scaling one coordinate of each non-best
            // vertex by 1.00390625. After MaxDerivativeRestarts failed tries it raises ZeroPivot.
            while (!simplexDerivatives(model, g)) {
                if (++restarts > MaxDerivativeRestarts)
                    raiseCircuitFault(CircuitFault::ZeroPivot);
                for (int i = 0; i < m_n; ++i) // vertex n has no position n
                    if (i != m_best)
                        m_vertices[size_t(i)][size_t(i)] *= 1.00390625;
            }
        }
        // The best values are set again here, so z and chi belong to the best vertex.
        model.Evaluate();
        if (model.lmCompatible())
            for (int j = 0; j < m_n; ++j)
                g[size_t(j)] = model.rootDerivative(free[size_t(j)]);
        const double w = data.weight(k);
        const auto& z = model.rootZ();
        // Accumulates the weighted curvature matrix from the real and imaginary slopes of each
        // pair of free parameters.
        for (int i = 0; i < m_n; ++i)
            for (int j = 0; j < m_n; ++j)
                alpha[size_t(i)][size_t(j)] += w * (g[size_t(i)][0] * g[size_t(j)][0] + g[size_t(i)][1] * g[size_t(j)][1]);
        const double dr = data.real[size_t(k)] - z[0], di = data.imag[size_t(k)] - z[1];
        chi += w * (dr * dr + di * di);
    }
    gaussJordan(alpha, m_n, rhs);
    setErrorEstimates(model, free, alpha);
    outcome.chiSquare = chi;
}

VEX_INLINE SimplexOutcome SimplexSearch::runBody(ZelvanModel& model, const Spectrum& data,
                                                 const SimplexOptions& options)
{
    SimplexOutcome outcome;
    buildInitial(model, options);
    search(model, data, options, outcome);
    estimateErrors(model, data, outcome);
    // Only the first m_n vertices are kept, alongside the free-parameter indices that buildInitial
    // matches them against.
    m_savedMap.assign(m_map.begin(), m_map.begin() + m_n);
    m_savedVertices.assign(m_vertices.begin(), m_vertices.begin() + m_n);
    return outcome;
}

VEX_TARGET SimplexOutcome SimplexSearch::runVex(ZelvanModel& model, const Spectrum& data, const SimplexOptions& options)
{
    return runBody(model, data, options);
}

SimplexOutcome SimplexSearch::runBaseline(ZelvanModel& model, const Spectrum& data, const SimplexOptions& options)
{
    return runBody(model, data, options);
}

SimplexOutcome SimplexSearch::run(ZelvanModel& model, const Spectrum& data, const SimplexOptions& options)
{
    // Both builds run the same runBody; VexDispatch::enabled decides which one runs.
    return VexDispatch::enabled() ? runVex(model, data, options) : runBaseline(model, data, options);
}

} // namespace CircuitFit
