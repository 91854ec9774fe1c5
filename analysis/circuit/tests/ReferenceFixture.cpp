/*
 * Reads a text fixture of one key and its numbers per line into a spectrum and named rows. An
 * unopenable file gives an empty fixture; blank lines and keys starting with # are skipped.
 */
#include "ReferenceFixture.h"

#include <fstream>
#include <sstream>

ReferenceFixture readReferenceFixture(const std::string& path)
{
    ReferenceFixture r;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key.empty() || key[0] == '#')
            continue;
        std::vector<double> v;
        for (double x; fields >> x;)
            v.push_back(x);
        // Any other line, including a point line without exactly four numbers, is kept as a row
        // under its key, and a repeated key replaces the earlier row.
        if (key == "point" && v.size() == 4) {
            r.data.frequency.push_back(float(v[0]));
            r.data.real.push_back(float(v[1]));
            r.data.imag.push_back(float(v[2]));
            r.data.modulus.push_back(float(v[3]));
            r.data.zsig.push_back(1.0f);
            r.data.use.push_back(1);
        } else {
            r.rows[key] = v;
        }
    }
    return r;
}
