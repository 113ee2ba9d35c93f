#pragma once

// The console report of a benchmark program that compares pairs: it keeps each benchmark's time per
// iteration (the median when the run has repetitions, whether or not single runs are reported too)
// and prints the ratio of each pair as one line starting with "ratio", which scripts/bench.sh
// collects into its table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zq::bench {

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    // No colours: the ratio lines are read by a script.
    CRatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = NameOf(run);
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type == Run::RT_Iteration && !m_Median.count(name)) || median) {
                const double multiplier = benchmark::GetTimeUnitMultiplier(run.time_unit);
                m_Times[name] = {run.GetAdjustedCPUTime() / multiplier, run.GetAdjustedRealTime() / multiplier};
                for (const auto& counter : run.counters)
                    m_Counters[name + "." + counter.first] = counter.second.value;
                if (median)
                    m_Median[name] = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of a benchmark (its name with the capture's suffix, as listed), CPU or
    // wall time; 0 when it did not run.
    double Seconds(const std::string& name, bool cpu = true) const
    {
        const auto it = m_Times.find(name);
        if (it == m_Times.end())
            return 0.0;
        return cpu ? it->second.cpu : it->second.real;
    }

    // A counter a benchmark set (its median with repetitions); 0 when it did not run.
    double Counter(const std::string& name, const std::string& counter) const
    {
        const auto it = m_Counters.find(name + "." + counter);
        return it == m_Counters.end() ? 0.0 : it->second;
    }

    // "ratio <label> <ours / theirs> aim <aim>"; nothing when either side is missing.
    static void PrintRatio(const char* label, double ours, double theirs, const char* aim)
    {
        if (ours > 0 && theirs > 0)
            std::printf("ratio %-34s %6.2f   aim %s\n", label, ours / theirs, aim);
        else
            std::printf("ratio %-34s    n/a   aim %s\n", label, aim);
        std::fflush(stdout);
    }

private:
    struct Times {
        double cpu;
        double real;
    };

    static std::string NameOf(const Run& run)
    {
        return run.run_name.args.empty() ? run.run_name.function_name
                                         : run.run_name.function_name + "/" + run.run_name.args;
    }

    std::map<std::string, Times> m_Times;
    std::map<std::string, bool> m_Median;
    std::map<std::string, double> m_Counters;
};

// The main of a comparing program: runs what the command line selects, then prints the ratios.
template <typename PrintRatios>
int RunAndCompare(int argc, char** argv, PrintRatios printRatios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace zq::bench
