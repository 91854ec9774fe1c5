#pragma once
// The noisy Randles+CPE spectrum and scipy's results written by tools/reference/circuit_reference.py.
#include "CircuitFitCore.h"

#include <map>
#include <string>
#include <vector>

struct ReferenceFixture
{
    CircuitFit::Spectrum data;                             // weights 1/|Z|^2
    std::map<std::string, std::vector<double>> rows;       // start_*, optimum_*, chisq_*
};

ReferenceFixture readReferenceFixture(const std::string& path);
