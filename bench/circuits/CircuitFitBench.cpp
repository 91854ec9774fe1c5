// The Levenberg-Marquardt fit of a Randles cell with CPE, Rs + (Rct || CPE), to the 60-point spectrum
// of the scipy reference fixture, from its near and far starts, with weights 1/|Z|^2.
#include "BenchRounds.h"
#include "LevenbergMarquardt.h"
#include "ReferenceFixture.h"
#include "SimplexSearch.h"
#include "ZelvanModel.h"

#include <cmath>
#include <memory>
#include <stdexcept>


namespace {

const ReferenceFixture& reference()
{
    static const ReferenceFixture ref = readReferenceFixture(CIRCUIT_REFERENCE);
    return ref;
}

const char* const Model = "ParamList 4\n Rs 1 1 0 0 0 ohms ohms\n Rct 1 1 0 0 0 ohms ohms\n Yo 1 1 0 0 0 S S\n"
                          " a 0.5 1 0 1 1\nCheqList 5\n Cres 0 0 0 0 0\n Cres 1 0 0 0 0\n Ccpe 2 3 0 0 0\n"
                          " Cpar 1 2 0 0 0\n Cser 0 3 0 0 0\n";

// Fits made per run, so that a run lasts long enough to time well.
constexpr int FitsPerRun = 10;

// FitsPerRun fits from the start, with a model made once.
BenchRounds::Work fit(const char* start, bool simplex)
{
    auto model = std::make_shared<ZelvanModel>();
    if (!model->ReadText(Model) || reference().data.count() != 60)
        throw std::runtime_error("no model or no reference data");
    model->ResetWork();
    const std::vector<double> x0 = reference().rows.at(start);
    return [model, x0, simplex] {
        for (int fit = 0; fit < FitsPerRun; ++fit) {
            for (size_t i = 0; i < 4; ++i)
                model->ParamValues[i] = x0[i];
            if (simplex) {
                CircuitFit::SimplexSearch search;
                search.run(*model, reference().data, {false, 20000, 1e-10});
            } else {
                CircuitFit::levenbergMarquardt(*model, reference().data, 200);
            }
        }
        if (!simplex && std::abs(model->ParamValues[1] / 249.876715 - 1) > 1e-6)
            throw std::runtime_error("the fit did not reach the reference optimum");
    };
}

} // namespace

int main(int argc, char** argv)
{
    BenchRounds::Program program({{"LmFitNear", [] { return fit("start_near", false); }},
                                  {"LmFitFar", [] { return fit("start_far", false); }},
                                  {"SimplexFitNear", [] { return fit("start_near", true); }}});
    return program.main(argc, argv);
}
