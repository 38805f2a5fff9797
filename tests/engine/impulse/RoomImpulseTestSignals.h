#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Signals and a double-precision reference for the convolution tests.
namespace convolution_test
{

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

inline Stereo noise(int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    Stereo s{std::vector<float>(length), std::vector<float>(length)};
    for (int i = 0; i < length; ++i)
    {
        s.left[i] = uniform(random);
        s.right[i] = uniform(random);
    }
    return s;
}

inline Stereo silence(int length)
{
    return {std::vector<float>(length, 0.0f), std::vector<float>(length, 0.0f)};
}

// Noise that decays like a room, so every part of a long impulse matters.
inline Stereo decayingNoise(int length, unsigned seed)
{
    Stereo s = noise(length, seed);
    for (int i = 0; i < length; ++i)
    {
        const float envelope = std::exp(-3.0f * static_cast<float>(i) / length);
        s.left[i] *= envelope;
        s.right[i] *= envelope;
    }
    return s;
}

// sum over k of h[k] x[t - delay - k], in double precision.
inline double directSample(const std::vector<float>& x, const std::vector<float>& h, int t,
                           int delay)
{
    const int end = t - delay; // input index paired with h[0]
    double sum = 0.0;
    const int first = std::max(0, end - static_cast<int>(x.size()) + 1);
    const int last = std::min(static_cast<int>(h.size()) - 1, end);
    for (int k = first; k <= last; ++k)
        sum += static_cast<double>(h[k]) * x[end - k];
    return sum;
}

// Relative RMS error of `output` against the direct convolution, over the
// output positions first, first + stride, ... below output.size().
inline double relativeError(const std::vector<float>& output, const std::vector<float>& x,
                            const std::vector<float>& h, int delay, int first, int stride)
{
    double error = 0.0;
    double energy = 0.0;
    for (int t = first; t < static_cast<int>(output.size()); t += stride)
    {
        const double expected = directSample(x, h, t, delay);
        error += (output[t] - expected) * (output[t] - expected);
        energy += expected * expected;
    }
    return std::sqrt(error / energy);
}

// Feeds `input` through `process(inL, inR, outL, outR, n)` in calls of `chunk`.
template <typename Process> Stereo runInChunks(const Stereo& input, int chunk, Process&& process)
{
    const int length = static_cast<int>(input.left.size());
    Stereo output = silence(length);
    for (int done = 0; done < length; done += chunk)
    {
        const int n = std::min(chunk, length - done);
        process(input.left.data() + done, input.right.data() + done, output.left.data() + done,
                output.right.data() + done, n);
    }
    return output;
}

inline Stereo padded(const Stereo& s, int length)
{
    Stereo out = silence(length);
    std::copy_n(s.left.begin(), std::min<size_t>(s.left.size(), length), out.left.begin());
    std::copy_n(s.right.begin(), std::min<size_t>(s.right.size(), length), out.right.begin());
    return out;
}

} // namespace convolution_test
