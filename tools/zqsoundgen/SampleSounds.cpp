#include "tools/zqsoundgen/SampleSounds.h"

#include "tools/common/FileOutput.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace zq::tools {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = CSampleSounds::kRate;

size_t Frames(double seconds)
{
    return static_cast<size_t>(seconds * kRate + 0.5);
}

double NoteHz(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A fixed-seed generator: the files come out the same on every build.
class CNoise {
public:
    double Next()
    {
        m_State = m_State * 1664525u + 1013904223u;
        return (m_State >> 8) / double(1u << 24) * 2.0 - 1.0;
    }

private:
    uint32_t m_State = 0x2545F491u;
};

// A two-pole resonator (band-pass around f with bandwidth bw), for formants and coloured noise.
class CResonator {
public:
    double Run(double x, double f, double bw)
    {
        const double r = std::exp(-kPi * bw / kRate);
        const double b1 = 2.0 * r * std::cos(2.0 * kPi * f / kRate);
        const double b2 = -r * r;
        const double y = (1.0 - r) * x + b1 * m_Y1 + b2 * m_Y2;
        m_Y2 = m_Y1;
        m_Y1 = y;
        return y;
    }

private:
    double m_Y1 = 0.0;
    double m_Y2 = 0.0;
};

// A tone with a few harmonics, a short attack and an exponential decay, added at `start` seconds.
// With `wrap` the tail wraps round to the start, so a looping track has no seam.
void AddTone(std::vector<float>& out, double start, double length, double hz, double gain, double decay,
             const std::vector<double>& harmonics, bool wrap = false)
{
    const size_t first = Frames(start);
    const size_t count = Frames(length);
    const double attack = 0.006;
    for (size_t i = 0; i < count; ++i) {
        size_t at = first + i;
        if (at >= out.size()) {
            if (!wrap)
                break;
            at %= out.size();
        }
        const double t = i / kRate;
        double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        // Fade the last 20 ms so a cut tail does not click.
        env *= std::min(1.0, (length - t) / 0.02);
        double v = 0.0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin(2.0 * kPi * hz * (h + 1) * t);
        out[at] += static_cast<float>(gain * env * v);
    }
}

// A pad chord rising and falling smoothly over its span, wrapping round the loop.
void AddPad(std::vector<float>& out, double start, double length, const std::vector<int>& notes, double gain)
{
    const size_t first = Frames(start);
    const size_t count = Frames(length);
    for (size_t i = 0; i < count; ++i) {
        const double t = i / kRate;
        const double env = std::sin(kPi * t / length);
        double v = 0.0;
        for (int note : notes) {
            const double hz = NoteHz(note);
            // Two slightly detuned voices make the pad breathe.
            v += std::sin(2.0 * kPi * hz * t) + 0.6 * std::sin(2.0 * kPi * hz * 1.003 * t) +
                 0.15 * std::sin(4.0 * kPi * hz * t);
        }
        out[(first + i) % out.size()] += static_cast<float>(gain * env * env * v / notes.size());
    }
}

// Noise through a resonator, with an envelope from `shape` (0..1 over the span) and the centre
// frequency moving from f0 to f1.
template <class Shape>
void AddNoise(std::vector<float>& out, CNoise& noise, double start, double length, double f0, double f1, double bw,
              double gain, Shape shape)
{
    CResonator filter;
    const size_t first = Frames(start);
    const size_t count = Frames(length);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double u = double(i) / count;
        const double f = f0 + (f1 - f0) * u;
        out[first + i] += static_cast<float>(gain * shape(u) * filter.Run(noise.Next(), f, bw) * 8.0);
    }
}

void Normalize(std::vector<float>& samples, float peak)
{
    float top = 0.0f;
    for (float s : samples)
        top = std::max(top, std::fabs(s));
    if (top > 0.0f)
        for (float& s : samples)
            s *= peak / top;
}

// Eight bars in A minor (Am F C G twice, melody on the second pass varied), 96 beats a minute: about
// 20 seconds, looping without a seam.
std::vector<float> MakeMusic()
{
    const double beat = 60.0 / 96.0;
    std::vector<float> out(Frames(32 * beat));
    const std::vector<std::vector<int>> chords = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    for (int bar = 0; bar < 8; ++bar) {
        const std::vector<int>& chord = chords[bar % 4];
        // The pads overlap the next bar by a beat, wrapping at the end.
        AddPad(out, bar * 4 * beat, 5 * beat, chord, 0.22);
        AddTone(out, bar * 4 * beat, 2 * beat, NoteHz(chord[0] - 12), 0.35, 0.5, {1.0, 0.3}, true);
        AddTone(out, (bar * 4 + 2) * beat, 2 * beat, NoteHz(chord[0] - 12), 0.25, 0.5, {1.0, 0.3}, true);
    }
    // Melody in the pentatonic scale, (beat offset, note, beats); the second half answers the first.
    const struct {
        double at;
        int note;
        double beats;
    } melody[] = {{0, 76, 1.5}, {1.5, 74, 0.5}, {2, 72, 1}, {3, 69, 1},   {4, 72, 1.5}, {5.5, 69, 0.5},
                  {6, 67, 2},   {8, 64, 1},    {9, 67, 1}, {10, 69, 2},  {12, 71, 1},  {13, 74, 1},
                  {14, 71, 2},  {16, 76, 1.5}, {17.5, 79, 0.5}, {18, 76, 1}, {19, 74, 1}, {20, 72, 1.5},
                  {21.5, 74, 0.5}, {22, 76, 2}, {24, 72, 1}, {25, 69, 1}, {26, 67, 2}, {28, 69, 4}};
    for (const auto& n : melody)
        AddTone(out, n.at * beat, n.beats * beat + 0.4, NoteHz(n.note), 0.3, 0.45, {1.0, 0.45, 0.2, 0.08}, true);
    Normalize(out, 0.6f);
    return out;
}

std::vector<float> MakeClick()
{
    std::vector<float> out(Frames(0.05));
    CNoise noise;
    AddTone(out, 0.0, 0.05, 1900.0, 0.8, 0.008, {1.0, 0.3});
    AddNoise(out, noise, 0.0, 0.006, 4000.0, 3000.0, 2000.0, 0.5, [](double u) { return 1.0 - u; });
    Normalize(out, 0.7f);
    return out;
}

// Picking something up: two quick rising bell notes.
std::vector<float> MakePickUp()
{
    std::vector<float> out(Frames(0.45));
    AddTone(out, 0.0, 0.2, NoteHz(81), 0.6, 0.09, {1.0, 0.0, 0.25});
    AddTone(out, 0.09, 0.36, NoteHz(88), 0.7, 0.14, {1.0, 0.0, 0.25});
    Normalize(out, 0.7f);
    return out;
}

// Moving to another scene: a soft swell of air.
std::vector<float> MakeSceneOpen()
{
    std::vector<float> out(Frames(0.7));
    CNoise noise;
    AddNoise(out, noise, 0.0, 0.7, 400.0, 1600.0, 600.0, 1.0, [](double u) { return std::sin(kPi * u); });
    Normalize(out, 0.5f);
    return out;
}

// A spade in earth: three gritty scrapes over a dull thump each.
std::vector<float> MakeDig()
{
    std::vector<float> out(Frames(0.75));
    CNoise noise;
    for (int i = 0; i < 3; ++i) {
        const double at = i * 0.24;
        AddNoise(out, noise, at, 0.16, 900.0, 500.0, 900.0, 1.0,
                 [](double u) { return std::min(1.0, u * 12.0) * (1.0 - u); });
        AddTone(out, at, 0.15, 85.0, 0.8, 0.05, {1.0, 0.5});
    }
    Normalize(out, 0.7f);
    return out;
}

// A chest lid: a creaking hinge (a buzz whose pitch wavers, through a resonance), then the lid's knock
// and a glint.
std::vector<float> MakeChest()
{
    std::vector<float> out(Frames(1.1));
    CResonator body;
    double phase = 0.0;
    const size_t creak = Frames(0.6);
    for (size_t i = 0; i < creak; ++i) {
        const double t = i / kRate;
        const double hz = 150.0 + 60.0 * std::sin(2.0 * kPi * 2.5 * t) + 40.0 * t;
        phase += hz / kRate;
        const double saw = 2.0 * (phase - std::floor(phase)) - 1.0;
        const double env = std::sin(kPi * t / 0.6);
        out[i] += static_cast<float>(env * body.Run(saw, 1100.0, 300.0) * 4.0);
    }
    AddTone(out, 0.6, 0.3, 70.0, 1.0, 0.06, {1.0, 0.6, 0.3});
    AddTone(out, 0.68, 0.42, NoteHz(93), 0.25, 0.12, {1.0, 0.0, 0.3});
    Normalize(out, 0.7f);
    return out;
}

// The mini-game won: a rising major arpeggio and its chord held.
std::vector<float> MakeWin()
{
    std::vector<float> out(Frames(1.4));
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        AddTone(out, i * 0.11, 0.3, NoteHz(notes[i]), 0.5, 0.12, {1.0, 0.4, 0.15});
    for (int note : notes)
        AddTone(out, 0.44, 0.96, NoteHz(note), 0.3, 0.4, {1.0, 0.4, 0.15});
    Normalize(out, 0.7f);
    return out;
}

// The voice line, "welcome home", by formant synthesis: a glottal buzz (harmonics falling off as 1/k)
// through three resonators whose frequencies glide between the targets of each sound, with breath
// noise for the h and a closure for the k.
std::vector<float> MakeVoice()
{
    struct Segment {
        double length;    // seconds
        double f1, f2, f3;  // formant targets, Hz
        double voiced;    // buzz level
        double breath;    // noise level
    };
    const Segment segments[] = {
        {0.01, 300, 700, 2200, 0.0, 0.0},   // silence
        {0.09, 300, 700, 2200, 0.6, 0.0},   // w
        {0.14, 530, 1840, 2480, 1.0, 0.0},  // e
        {0.07, 400, 1200, 2600, 0.7, 0.0},  // l
        {0.06, 400, 1200, 2600, 0.0, 0.0},  // k closure
        {0.03, 500, 1700, 2500, 0.0, 0.8},  // k release
        {0.10, 500, 1400, 2500, 1.0, 0.0},  // uh
        {0.09, 280, 1100, 2200, 0.45, 0.0}, // m
        {0.06, 280, 1100, 2200, 0.0, 0.0},  // gap
        {0.08, 600, 1000, 2450, 0.0, 0.6},  // h
        {0.24, 570, 840, 2410, 1.0, 0.0},   // o
        {0.14, 280, 1000, 2200, 0.5, 0.0},  // m
        {0.12, 280, 1000, 2200, 0.0, 0.0},  // silence
    };
    double total = 0.0;
    for (const Segment& s : segments)
        total += s.length;
    std::vector<float> out(Frames(total));
    CResonator r1, r2, r3;
    CResonator breathFilter;
    CNoise noise;
    double phase = 0.0;
    double f1 = segments[0].f1, f2 = segments[0].f2, f3 = segments[0].f3, voiced = 0.0, breath = 0.0;
    size_t at = 0;
    for (const Segment& s : segments) {
        const size_t count = Frames(s.length);
        for (size_t i = 0; i < count && at < out.size(); ++i, ++at) {
            // Glide towards the targets (about 25 ms), so the sounds run into one another.
            const double k = 1.0 - std::exp(-1.0 / (0.025 * kRate));
            f1 += (s.f1 - f1) * k;
            f2 += (s.f2 - f2) * k;
            f3 += (s.f3 - f3) * k;
            voiced += (s.voiced - voiced) * k * 2.0;
            breath += (s.breath - breath) * k * 2.0;
            // The pitch rises over "welcome" and falls on "home".
            const double u = double(at) / out.size();
            const double pitch = u < 0.55 ? 125.0 + 45.0 * u / 0.55 : 170.0 - 60.0 * (u - 0.55) / 0.45;
            phase += pitch / kRate;
            const double t = phase - std::floor(phase);
            double buzz = 0.0;
            for (int h = 1; h * pitch < 4000.0; ++h)
                buzz += std::sin(2.0 * kPi * h * t) / h;
            const double source = voiced * buzz + breath * breathFilter.Run(noise.Next(), 1800.0, 2500.0) * 6.0;
            const double v = r1.Run(source, f1, 90.0) * 1.0 + r2.Run(source, f2, 110.0) * 0.6 +
                             r3.Run(source, f3, 160.0) * 0.3;
            out[at] = static_cast<float>(v);
        }
    }
    Normalize(out, 0.7f);
    return out;
}

// libsndfile's calls on a file in memory.
CBytesFile& Of(void* data)
{
    return *static_cast<CBytesFile*>(data);
}

SF_VIRTUAL_IO InMemory()
{
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* data) -> sf_count_t { return Of(data).Size(); };
    io.seek = [](sf_count_t offset, int whence, void* data) -> sf_count_t { return Of(data).Seek(offset, whence); };
    io.read = [](void* out, sf_count_t count, void* data) -> sf_count_t {
        return static_cast<sf_count_t>(Of(data).Read(out, static_cast<size_t>(count)));
    };
    io.write = [](const void* in, sf_count_t count, void* data) -> sf_count_t {
        return static_cast<sf_count_t>(Of(data).Write(in, static_cast<size_t>(count)));
    };
    io.tell = [](void* data) -> sf_count_t { return Of(data).Tell(); };
    return io;
}

// The file's bytes as libsndfile writes them; false with the reason in error.
bool Encode(const CSampleSounds::File& file, std::string& bytes, std::string& error)
{
    SF_INFO info{};
    info.samplerate = CSampleSounds::kRate;
    info.channels = 1;
    info.format = file.vorbis ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // In memory, so that the files go to the disk whole or not at all.
    CBytesFile memory;
    SF_VIRTUAL_IO io = InMemory();
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!out) {
        error = file.name + ": " + sf_strerror(nullptr);
        return false;
    }
    if (file.vorbis) {
        double quality = 0.3;
        sf_command(out, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    const sf_count_t frames = static_cast<sf_count_t>(file.samples.size());
    const bool written = sf_writef_float(out, file.samples.data(), frames) == frames;
    if (!written)
        error = file.name + ": " + sf_strerror(out);
    if (sf_close(out) != 0 && written) {
        error = file.name + ": not closed";
        return false;
    }
    bytes.swap(memory.Bytes());
    return written;
}

} // namespace

std::vector<CSampleSounds::File> CSampleSounds::Make()
{
    return {
        {"music_theme.ogg", true, MakeMusic()},   {"click.wav", false, MakeClick()},
        {"pick_up.wav", false, MakePickUp()},     {"scene_open.wav", false, MakeSceneOpen()},
        {"dig.wav", false, MakeDig()},            {"chest_open.wav", false, MakeChest()},
        {"minigame_win.wav", false, MakeWin()},   {"voice_welcome.ogg", true, MakeVoice()},
    };
}

bool CSampleSounds::Write(const std::string& folder, std::string& error)
{
    // All of them or none, each whole: a full disk or a size limit leaves the earlier files.
    CFileOutputs outputs;
    for (const File& file : Make()) {
        std::string bytes;
        if (!Encode(file, bytes, error))
            return false;
        outputs.Add(folder + "/sounds/" + file.name, std::move(bytes));
    }
    return outputs.Write(error);
}

} // namespace zq::tools
