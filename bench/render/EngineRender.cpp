// Renders the benchmark setups through the engine and writes the raw stereo output, so that two
// builds can be compared sample by sample (`compare`) and one can be profiled on a fixed amount
// of work (run it under callgrind with --toggle-collect='*renderBlocks*'; instructions divided by
// the frames rendered give the cost per stereo frame; with MORVIK_DUMP_EACH_BLOCK set, callgrind
// writes one profile per host block, to find the worst one).
//
//   morvik_engine_render render <setup> <seconds> <block> <out.f32>
//   morvik_engine_render compare <a.f32> <b.f32>
//
// Setups: default, hifi, glide, diffuse, slices (the engine benchmark's), groove (long slices),
// impulse (the impulse room alone with a 3 s stereo impulse) and hall-impulse (the engine with that
// impulse as its room).

#include "DelayEngine.h"
#include "EngineSetups.h"
#include "RoomImpulse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MORVIK_DUMP_BLOCK() CALLGRIND_DUMP_STATS
#else
#define MORVIK_DUMP_BLOCK()
#endif

namespace
{

using enginebench::rate;

struct Setup
{
    enginebench::EngineSetup engine;
    bool impulseOnly = false;
    bool impulseRoom = false;
};

bool setupNamed(const std::string& name, Setup& s)
{
    if (name == "default")
    {
        s.engine = enginebench::defaultSound();
        return true;
    }
    if (name == "hifi" || name == "glide" || name == "diffuse")
    {
        s.engine = enginebench::stress(name == "hifi"    ? morvik::algorithmHiFi
                                       : name == "glide" ? morvik::algorithmGlide
                                                         : morvik::algorithmDiffuse);
        return true;
    }
    if (name == "slices")
    {
        s.engine = enginebench::busySlices();
        return true;
    }
    if (name == "groove") // GHOST slices of 45 ms, with full-length edges
    {
        s.engine.parameters.behavior = morvik::behaviorGroove;
        s.engine.parameters.evolve = 1.0f;
        return true;
    }
    if (name == "impulse")
    {
        s.impulseOnly = true;
        return true;
    }
    if (name == "hall-impulse")
    {
        s.engine = enginebench::stress(morvik::algorithmHiFi);
        s.engine.plan.room = morvik::roomImpulse;
        s.impulseRoom = true;
        return true;
    }
    return false;
}

// Decaying noise normalised like an imported impulse, 3 s at 48 kHz.
std::unique_ptr<RoomImpulse> makeImpulse()
{
    constexpr int length = 3 * 48000;
    std::vector<float> left(length), right(length);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    double energy = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const float envelope = std::exp(-6.0f * static_cast<float>(i) / length);
        left[i] = uniform(random) * envelope;
        right[i] = uniform(random) * envelope;
        energy += static_cast<double>(left[i]) * left[i];
    }
    const float gain = static_cast<float>(1.0 / std::sqrt(energy));
    for (int i = 0; i < length; ++i)
    {
        left[i] *= gain;
        right[i] *= gain;
    }
    return std::make_unique<RoomImpulse>(left.data(), right.data(), length, 1, 2, rate);
}

// One host block.
__attribute__((noinline)) void processBlock(const Setup& setup, morvik::DelayEngine& engine,
                                            RoomImpulse* impulse, float* l, float* r,
                                            const float* kL, const float* kR, float* inL,
                                            float* inR, int n, const morvik::Parameters& p)
{
    if (setup.impulseOnly)
    {
        std::copy_n(l, n, inL);
        std::copy_n(r, n, inR);
        impulse->tickBlock(inL, inR, l, r, n);
        return;
    }
    engine.process(l, r, kL, kR, n, p, setup.engine.plan, impulse);
}

// The measured part: everything else is set-up.
__attribute__((noinline)) void renderBlocks(const Setup& setup, morvik::DelayEngine& engine,
                                            RoomImpulse* impulse, std::vector<float>& left,
                                            std::vector<float>& right,
                                            const std::vector<float>& keyL,
                                            const std::vector<float>& keyR, int block)
{
    morvik::Parameters p = setup.engine.parameters;
    std::vector<float> inL(static_cast<std::size_t>(block)), inR(static_cast<std::size_t>(block));
    const bool dumpEachBlock = std::getenv("MORVIK_DUMP_EACH_BLOCK") != nullptr;
    const auto frames = static_cast<int>(left.size());
    for (int start = 0; start < frames; start += block)
    {
        const int n = std::min(block, frames - start);
        float* l = left.data() + start;
        float* r = right.data() + start;
        // The sweep moves once per 64 samples whatever the host block, so that block sizes
        // can be compared.
        if (setup.engine.movingDelay)
            p.delaySeconds = enginebench::sweptDelay(static_cast<double>(start / 64 * 64));
        const float* kL = setup.engine.sidechain ? keyL.data() + start : l;
        const float* kR = setup.engine.sidechain ? keyR.data() + start : r;
        if (dumpEachBlock)
            MORVIK_DUMP_BLOCK();
        processBlock(setup, engine, impulse, l, r, kL, kR, inL.data(), inR.data(), n, p);
    }
}

int render(const std::string& name, double seconds, int block, const char* path)
{
    Setup setup;
    if (!setupNamed(name, setup) || block < 1 || !(seconds > 0.0))
    {
        std::fprintf(stderr, "unknown setup or bad size\n");
        return 2;
    }
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> left = enginebench::noise(1, frames), right = enginebench::noise(2, frames);
    const std::vector<float> keyL = enginebench::noise(3, frames),
                             keyR = enginebench::noise(4, frames);
    auto engine = std::make_unique<morvik::DelayEngine>();
    engine->prepare(rate);
    std::unique_ptr<RoomImpulse> impulse;
    if (setup.impulseOnly || setup.impulseRoom)
        impulse = makeImpulse();
    renderBlocks(setup, *engine, impulse.get(), left, right, keyL, keyR, block);

    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return 1;
    for (std::size_t i = 0; i < frames; ++i)
    {
        const float frame[2] = {left[i], right[i]};
        std::fwrite(frame, sizeof(float), 2, out);
    }
    std::fclose(out);
    std::printf("%s: %zu frames\n", name.c_str(), frames);
    return 0;
}

std::vector<float> readAll(const char* path)
{
    std::vector<float> v;
    if (std::FILE* in = std::fopen(path, "rb"))
    {
        float x;
        while (std::fread(&x, sizeof(float), 1, in) == 1)
            v.push_back(x);
        std::fclose(in);
    }
    return v;
}

// Largest absolute difference, where it is, the peak level and how many samples differ at all.
int compare(const char* pathA, const char* pathB)
{
    const std::vector<float> a = readAll(pathA), b = readAll(pathB);
    if (a.size() != b.size() || a.empty())
    {
        std::printf("lengths differ: %zu vs %zu\n", a.size(), b.size());
        return 1;
    }
    double largest = 0.0, peak = 0.0;
    std::size_t where = 0, differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const double d = std::fabs(static_cast<double>(a[i]) - b[i]);
        peak = std::max(peak, static_cast<double>(std::fabs(a[i])));
        differing += a[i] != b[i] ? 1 : 0;
        if (d > largest || std::isnan(d))
        {
            largest = d;
            where = i;
        }
    }
    std::printf("largest difference %.3g at frame %zu, peak %.3g, %zu of %zu samples differ\n",
                largest, where / 2, peak, differing, a.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "render") == 0)
        return render(argv[2], std::atof(argv[3]), std::atoi(argv[4]), argv[5]);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s render <setup> <seconds> <block> <out.f32> | compare <a> <b>\n",
                 argv[0]);
    return 2;
}
