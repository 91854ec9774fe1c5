#pragma once
// Downhill simplex (Nelder-Mead) fit of a circuit model's free parameters, with error estimates from the
// curvature matrix (analytic derivatives, or derivatives estimated from the final simplex for models
// whose elements supply none). Keeps its final simplex so that a later fit can continue from it.
#include "CircuitFitCore.h"

#include <vector>

namespace CircuitFit {

struct SimplexOptions
{
    bool continueFromSaved = false;
    int maxIterations = 0;
    double tolerance = 0.0;
};

struct SimplexOutcome
{
    double chiSquare = 0.0;
    int iterations = 0;
    double spread = 0.0;          // the last relative spread computed
    bool iterationLimit = false;  // stopped by maxIterations
};

class SimplexSearch
{
public:
    // Starts from the model's ParamValues (locks and limits in the model). The caller has checked that
    // some parameter is free and every value lies within its limits. Raises the circuit fault codes.
    SimplexOutcome run(ZelvanModel& model, const Spectrum& data, const SimplexOptions& options);

    bool hasSaved() const { return !m_savedMap.empty(); }

    static constexpr double Infeasible = 1.7976931348623157e308;
    static constexpr int MaxDerivativeRestarts = 64;

private:
    using Vertex = std::vector<double>;

    // run's body and its two builds (VexDispatch.h); the members below are inlined into both.
    SimplexOutcome runBody(ZelvanModel& model, const Spectrum& data, const SimplexOptions& options);
    SimplexOutcome runVex(ZelvanModel& model, const Spectrum& data, const SimplexOptions& options);
    SimplexOutcome runBaseline(ZelvanModel& model, const Spectrum& data, const SimplexOptions& options);
    double objective(ZelvanModel& model, const Spectrum& data, const Vertex& v) const;
    void setValues(ZelvanModel& model, const Vertex& v) const;
    void buildInitial(const ZelvanModel& model, const SimplexOptions& options);
    void search(ZelvanModel& model, const Spectrum& data, const SimplexOptions& options, SimplexOutcome& outcome);
    double trial(ZelvanModel& model, const Spectrum& data, double factor);
    void rank();
    void estimateErrors(ZelvanModel& model, const Spectrum& data, SimplexOutcome& outcome);
    bool simplexDerivatives(ZelvanModel& model, std::vector<std::array<double, 2>>& g);

    std::vector<int> m_map; // free parameters ascending, then locked descending
    int m_n = 0;            // free parameters
    std::vector<Vertex> m_vertices;
    std::vector<double> m_y;
    Vertex m_sums;
    Vertex m_trial; // the point a step tries; it trades places with the worst vertex when taken
    int m_best = 0, m_worst = 0, m_nextWorst = 0;

    std::vector<int> m_savedMap;
    std::vector<Vertex> m_savedVertices;
};

} // namespace CircuitFit
