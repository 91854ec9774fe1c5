#pragma once
// The rounds of a benchmark program: named pieces of work, each timed once per request, so that a
// comparison script can run Orvalis and its peer alternately in one run (bench/common/rounds.py).
//
//   program --serve        reads one work name per line from standard input, runs that work once and answers
//                          "<milliseconds> <peak kB> <minor page faults>" (the peak of resident memory above
//                          its level before the run, and the faults the run took), or "error <text>"
//   program [--rounds=N]   runs every work N times (default 7) and prints the median of each
//
// A work is prepared once, untimed, before its first run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace BenchRounds {

using Work = std::function<void()>;

struct Entry
{
    std::string name;
    std::function<Work()> prepare;
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stol(line.substr(length + 1));
    return 0;
}

struct Measure
{
    double ms = 0;
    long peakKb = 0;
    long minorFaults = 0;
};

inline long minorFaults()
{
    struct rusage usage;
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : 0;
}

inline Measure runOnce(const Work& work)
{
    // Resets the high-water mark of resident memory to the present level.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKb("VmRSS");
    const long faultsBefore = minorFaults();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    const long faults = minorFaults() - faultsBefore;
    return {std::chrono::duration<double, std::milli>(end - start).count(), std::max(0L, statusKb("VmHWM") - before),
            faults};
}

// The arguments with a "--data-file=<path>" option taken out: its path (empty when none is given) and the rest.
struct DataFileArguments
{
    std::string dataFile;
    std::vector<char*> rest;
};

inline DataFileArguments takeDataFile(int argc, char** argv)
{
    DataFileArguments a;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data-file=", 12) == 0)
            a.dataFile = argv[i] + 12;
        else
            a.rest.push_back(argv[i]);
    }
    return a;
}

class Program
{
public:
    explicit Program(std::vector<Entry> entries)
    {
        for (Entry& e : entries) {
            m_order.push_back(e.name);
            m_entries.emplace(e.name, std::move(e));
        }
    }

    int main(int argc, char** argv)
    {
        int rounds = 7;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--serve") == 0)
                return serve();
            if (std::strncmp(argv[i], "--rounds=", 9) == 0)
                rounds = std::max(1, std::atoi(argv[i] + 9));
        }
        for (const std::string& name : m_order) {
            std::vector<double> times;
            long peak = 0;
            for (int r = 0; r < rounds; ++r) {
                const Measure m = runOnce(work(name));
                times.push_back(m.ms);
                peak = std::max(peak, m.peakKb);
            }
            std::sort(times.begin(), times.end());
            std::printf("%-36s median %10.3f ms   peak %8ld kB   (%d rounds)\n", name.c_str(), times[times.size() / 2],
                        peak, rounds);
        }
        return 0;
    }

private:
    const Work& work(const std::string& name)
    {
        auto prepared = m_prepared.find(name);
        if (prepared == m_prepared.end())
            prepared = m_prepared.emplace(name, m_entries.at(name).prepare()).first;
        return prepared->second;
    }

    int serve()
    {
        std::string name;
        while (std::getline(std::cin, name)) {
            try {
                if (!m_entries.count(name))
                    throw std::runtime_error("no work named " + name);
                const Measure m = runOnce(work(name));
                std::cout << m.ms << ' ' << m.peakKb << ' ' << m.minorFaults << std::endl;
            } catch (const std::exception& e) {
                std::cout << "error " << e.what() << std::endl;
            }
        }
        return 0;
    }

    std::vector<std::string> m_order;
    std::map<std::string, Entry> m_entries;
    std::map<std::string, Work> m_prepared;
};

} // namespace BenchRounds
