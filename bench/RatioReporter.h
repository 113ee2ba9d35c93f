#pragma once

// The console report of a benchmark program that compares pairs: it keeps each benchmark's time per
// iteration (the median when the run has repetitions, whether or not single runs are reported too)
// and prints the ratio of each pair as one line starting with "ratio", which scripts/bench.sh
// collects into its table, with both sides' times and page faults.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zq::bench {

// Counts the page faults (minor and major, of every thread and of the children waited for) from its
// making to its end and sets them, per iteration, as the benchmark's counter "faults". Made right
// before the benchmark's loop:
//     CCountFaults faults(state);
//     for (auto _ : state) ...
// A fault is memory the process touches for the first time or again after handing it back to the
// system, which a timing on a shared machine hides in its noise.
class CCountFaults {
public:
    explicit CCountFaults(benchmark::State& state) : m_State(state), m_Start(Now()) {}
    ~CCountFaults()
    {
        m_State.counters["faults"] =
            benchmark::Counter(static_cast<double>(Now() - m_Start), benchmark::Counter::kAvgIterations);
    }
    CCountFaults(const CCountFaults&) = delete;
    CCountFaults& operator=(const CCountFaults&) = delete;

    static long Now()
    {
        long faults = 0;
        for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
            rusage usage = {};
            if (getrusage(who, &usage) == 0)
                faults += usage.ru_minflt + usage.ru_majflt;
        }
        return faults;
    }

private:
    benchmark::State& m_State;
    long m_Start;
};

// Both sides of a comparison in turn at every iteration, the one to go first alternating, each timed
// by `now` (seconds), so that the two share whatever load the machine has at that moment: sets the
// median of the pairs' ratios, ours / theirs, as the benchmark's counter "ratio".
template <typename Now, typename Ours, typename Theirs>
void RunPairs(benchmark::State& state, Now now, Ours ours, Theirs theirs)
{
    std::vector<double> ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        double seconds[2] = {}; // ours, theirs
        for (int side : {oursFirst ? 0 : 1, oursFirst ? 1 : 0}) {
            const double start = now();
            if (side == 0)
                ours();
            else
                theirs();
            seconds[side] = now() - start;
        }
        oursFirst = !oursFirst;
        if (seconds[1] > 0)
            ratios.push_back(seconds[0] / seconds[1]);
    }
    if (!ratios.empty()) {
        std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
        state.counters["ratio"] = ratios[ratios.size() / 2];
    }
}

// Page faults per iteration of both sides of a comparison; negative where not counted.
struct Faults {
    double ours = -1.0;
    double theirs = -1.0;
};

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

    // The "faults" counters of two benchmarks (see CCountFaults).
    Faults FaultsOf(const std::string& ours, const std::string& theirs) const
    {
        return {FaultCounter(ours), FaultCounter(theirs)};
    }

    // "ratio <label> | <ours / theirs> | <ours> | <theirs> | <ours' faults> | <theirs'> | <aim>", the
    // label naming the sides "a / b" in that order; the ratio reads "n/a" when either side is
    // missing, a figure not counted "-".
    static void PrintRatio(const char* label, double ours, double theirs, const char* aim, Faults faults = {})
    {
        char ratio[32] = "n/a";
        if (ours > 0 && theirs > 0)
            std::snprintf(ratio, sizeof(ratio), "%.2f", ours / theirs);
        std::printf("ratio %s | %s | %s | %s | %s | %s | %s\n", label, ratio, Time(ours).c_str(), Time(theirs).c_str(),
                    Count(faults.ours).c_str(), Count(faults.theirs).c_str(), aim);
        std::fflush(stdout);
    }

    // A ratio worked out otherwise (frame against frame at the same moments), without times.
    static void PrintValue(const char* label, double value, const char* aim, Faults faults = {})
    {
        char ratio[32] = "n/a";
        if (value > 0)
            std::snprintf(ratio, sizeof(ratio), "%.2f", value);
        std::printf("ratio %s | %s | - | - | %s | %s | %s\n", label, ratio, Count(faults.ours).c_str(),
                    Count(faults.theirs).c_str(), aim);
        std::fflush(stdout);
    }

    // A comparison that could not be made for a reason that is not a failure (a peer not installed).
    static void PrintSkipped(const char* label, const char* why, const char* aim)
    {
        std::printf("ratio %s | skip | - | - | - | - | %s (%s)\n", label, aim, why);
        std::fflush(stdout);
    }

private:
    // Seconds in the unit that suits them; "-" for none.
    static std::string Time(double seconds)
    {
        if (seconds <= 0)
            return "-";
        static const struct {
            double scale;
            const char* unit;
        } kUnits[] = {{1.0, "s"}, {1e3, "ms"}, {1e6, "us"}, {1e9, "ns"}};
        for (const auto& u : kUnits) {
            if (seconds * u.scale >= 1.0 || u.scale == 1e9) {
                char text[32];
                std::snprintf(text, sizeof(text), "%.3g %s", seconds * u.scale, u.unit);
                return text;
            }
        }
        return "-";
    }

    static std::string Count(double value)
    {
        if (value < 0)
            return "-";
        char text[32];
        std::snprintf(text, sizeof(text), value >= 100 || value == 0 ? "%.0f" : "%.3g", value);
        return text;
    }

    double FaultCounter(const std::string& name) const
    {
        const auto it = m_Counters.find(name + ".faults");
        return it == m_Counters.end() ? -1.0 : it->second;
    }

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

// The main of a comparing program whose sides would disturb each other's runs: the benchmarks
// registered at start run first, their repetitions interleaved among them; then each later round in
// turn clears the benchmarks away, registers its own (and may tear down what the earlier ones left)
// and runs them with the same command line. Then the ratios are printed over all rounds.
template <typename PrintRatios>
int RunRoundsAndCompare(int argc, char** argv, const std::vector<std::function<void()>>& laterRounds,
                        PrintRatios printRatios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::function<void()>& round : laterRounds) {
        benchmark::ClearRegisteredBenchmarks();
        round();
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

// The main of a comparing program: runs what the command line selects, then prints the ratios.
template <typename PrintRatios>
int RunAndCompare(int argc, char** argv, PrintRatios printRatios)
{
    return RunRoundsAndCompare(argc, argv, {}, printRatios);
}

} // namespace zq::bench
