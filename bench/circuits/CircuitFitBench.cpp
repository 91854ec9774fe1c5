// The Levenberg-Marquardt fit of a Randles cell with CPE, Rs + (Rct || CPE), to the 60-point spectrum
// of the scipy reference fixture, from its near and far starts, with weights 1/|Z|^2.
#include "LevenbergMarquardt.h"
#include "ReferenceFixture.h"
#include "SimplexSearch.h"
#include "ZelvanModel.h"

#include <benchmark/benchmark.h>


namespace {

const ReferenceFixture& reference()
{
    static const ReferenceFixture ref = readReferenceFixture(CIRCUIT_REFERENCE);
    return ref;
}

const char* const Model = "ParamList 4\n Rs 1 1 0 0 0 ohms ohms\n Rct 1 1 0 0 0 ohms ohms\n Yo 1 1 0 0 0 S S\n"
                          " a 0.5 1 0 1 1\nCheqList 5\n Cres 0 0 0 0 0\n Cres 1 0 0 0 0\n Ccpe 2 3 0 0 0\n"
                          " Cpar 1 2 0 0 0\n Cser 0 3 0 0 0\n";

void fit(benchmark::State& state, const char* start, bool simplex)
{
    ZelvanModel model;
    if (!model.ReadText(Model) || reference().data.count() != 60) {
        state.SkipWithError("no model or no reference data");
        return;
    }
    model.ResetWork();
    const std::vector<double>& x0 = reference().rows.at(start);
    int iterations = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i)
            model.ParamValues[size_t(i)] = x0[size_t(i)];
        if (simplex) {
            CircuitFit::SimplexSearch search;
            iterations = search.run(model, reference().data, {false, 20000, 1e-10}).iterations;
        } else {
            iterations = CircuitFit::levenbergMarquardt(model, reference().data, 200).iterations;
        }
        benchmark::DoNotOptimize(model.ParamValues);
    }
    state.counters["steps"] = iterations;
    state.counters["Rct"] = model.ParamValues[1];
}

void LmFitNear(benchmark::State& state) { fit(state, "start_near", false); }
void LmFitFar(benchmark::State& state) { fit(state, "start_far", false); }
void SimplexFitNear(benchmark::State& state) { fit(state, "start_near", true); }

} // namespace

BENCHMARK(LmFitNear)->Unit(benchmark::kMicrosecond);
BENCHMARK(LmFitFar)->Unit(benchmark::kMicrosecond);
BENCHMARK(SimplexFitNear)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
