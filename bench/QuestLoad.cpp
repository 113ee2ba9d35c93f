// Quest loading: the sample's level scaled up to 50 scenes of 200 objects each (image objects,
// groups of states, areas with points, scripts and hints), made into a level from the quest XML
// (parsing from memory, then the loaders) and from the quest cache image already in memory (the
// checked reader), in the same run. The cache exists to be faster; the run ends with how much, and the ratio.
#include "bench/RatioReporter.h"
#include "engine/core/Settings.h"
#include "engine/platform/sys/FreedMemory.h"
#include "qe/Level.h"
#include "qe/Quest.h"
#include "qe/QuestImageBuilder.h"
#include "qe/QuestImageReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kScenes = 50;
const int kObjectsPerScene = 200;

// Builds the level "house" with 50 scenes; each holds 200 objects and 5 areas. Every tenth object
// (o % 10 == 0) is a group of two image states, so a scene has 20 groups and 180 plain image
// objects, each with a hint and a script.
std::string Quest()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quest>\n"
                      "<level id=\"house\" s1=\"quest.level_ready = true\" s2=\"show_scene('s0')\">\n";
    for (int s = 0; s < kScenes; ++s) {
        const std::string scene = "s" + std::to_string(s);
        xml += "<scene id=\"" + scene + "\" size=\"1024 768\" offset=\"0 0\" flags=\"0\" script=\"quest.current_scene = '" +
               scene + "'\">\n<objects>\n";
        for (int o = 0; o < kObjectsPerScene; ++o) {
            const std::string id = scene + "_o" + std::to_string(o);
            // Positions wrap inside the 1024 by 768 scene. For example, o = 150 gives 750 % 1000 =
            // 750 and 450 % 700 = 450, and o = 199 gives 995 and 597.
            const std::string place = " offset=\"" + std::to_string(o * 5 % 1000) + " " + std::to_string(o * 3 % 700) +
                                      "\" angle=\"0.25\" size=\"64 48\"";
            if (o % 10 == 0) {
                xml += "<group object_flags=\"0\" id=\"" + id + "\" hint=\"A door\" s1=\"use_door(self)\">\n"
                       "<object object_flags=\"0\" id=\"closed\" type=\"image\" image_id=\"door_closed\"" + place + "/>\n"
                       "<object object_flags=\"2\" id=\"open\" type=\"image\" image_id=\"door_open\"" + place + "/>\n"
                       "</group>\n";
            } else {
                xml += "<object object_flags=\"0\" id=\"" + id + "\" hint=\"Something to look at\" s1=\"say('" + id +
                       "')\" type=\"image\" image_id=\"thing\" color=\"-1\"" + place + "/>\n";
            }
        }
        xml += "</objects>\n<areas>\n";
        // Each area is a 100 by 80 rectangle of four points.
        for (int a = 0; a < 5; ++a) {
            xml += "<area id=\"" + scene + "_a" + std::to_string(a) + "\" hint=\"A window\" s2=\"cursor_look()\">"
                   "<point offset=\"0 0\"/><point offset=\"100 0\"/><point offset=\"100 80\"/><point offset=\"0 80\"/></area>\n";
        }
        xml += "</areas>\n</scene>\n";
    }
    xml += "</level>\n</Quest>\n";
    return xml;
}

struct Data {
    std::string xml;
    std::vector<uint8_t> image;
};

// The static local is built on the first call, and each benchmark makes that call before its timed
// loop. So making the XML and the cache image is never timed, and both benchmarks read the same
// data. A failed parse or build is only printed, and the run goes on.
const Data& GetData()
{
    static const Data data = [] {
        Data d;
        d.xml = Quest();
        zq::core::CSettings document;
        qe::CQuestImageBuilder builder;
        if (!document.ParseXml(d.xml) || !builder.Build(document))
            std::fprintf(stderr, "the quest did not build\n");
        d.image = builder.TakeImage();
        return d;
    }();
    return data;
}

// Each iteration parses the XML text anew and runs the loaders, so both steps are timed. Any level
// count other than 1 stops the benchmark with an error.
void BM_QuestLoad_FromXml(benchmark::State& state)
{
    const Data& data = GetData();
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        zq::core::CSettings document;
        document.ParseXml(data.xml);
        qe::CQuest quest;
        quest.LoadFrom(document);
        if (quest.EnumLevels() != 1) {
            state.SkipWithError("the quest did not load");
            break;
        }
        benchmark::DoNotOptimize(quest.GetLevels().front().get());
    }
    // Items are scenes times objects: 10,000 per iteration on both sides. This keeps their rates
    // comparable.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScenes * kObjectsPerScene);
}

// Each iteration makes a new reader over the image already in memory and builds the level by the
// id Quest() gave it. A null level stops the benchmark with an error.
void BM_QuestLoad_FromCache(benchmark::State& state)
{
    const Data& data = GetData();
    zq::bench::CCountFaults faults(state);
    for (auto _ : state) {
        qe::CQuestImageReader reader(data.image.data(), data.image.size());
        const boost::intrusive_ptr<qe::CLevel> level = reader.CreateLevel("house");
        if (!level) {
            state.SkipWithError("the level did not build");
            break;
        }
        benchmark::DoNotOptimize(level.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScenes * kObjectsPerScene);
}

BENCHMARK(BM_QuestLoad_FromXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuestLoad_FromCache)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    zq::platform::KeepFreedMemory();
    // The medians when the run has repetitions, whether or not single runs are reported.
    return zq::bench::RunAndCompare(argc, argv, [](const zq::bench::CRatioReporter& r) {
        // With false, Seconds returns wall time rather than CPU time. It returns 0 for a benchmark
        // that did not run.
        const double xml = r.Seconds("BM_QuestLoad_FromXml", false);
        const double cache = r.Seconds("BM_QuestLoad_FromCache", false);
        // The line is printed only when both sides ran. For example, 0.120 s from XML and 0.015 s
        // from the cache print "8.0 times as fast (15.000 ms against 120.000 ms)".
        if (xml > 0.0 && cache > 0.0)
            std::printf("Making the level from the quest cache is %.1f times as fast as from the quest XML "
                        "(%.3f ms against %.3f ms)\n",
                        xml / cache, cache * 1e3, xml * 1e3);
        // The ratio is XML over cache, so the aim is above 1, the reverse of the pool's pool /
        // default aim of <= 1.0.
        zq::bench::CRatioReporter::PrintRatio("quest level: XML / cache", xml, cache, "> 1",
                                              r.FaultsOf("BM_QuestLoad_FromXml", "BM_QuestLoad_FromCache"));
    });
}
