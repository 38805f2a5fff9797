#include "ImpulseResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace morvik
{
namespace
{

constexpr double pi = std::numbers::pi;
constexpr double zeroCrossings = 16.0;
constexpr double sincNearZero = 1e-9;

void copyImpulse(const float* const input[2], int64_t frames, float* const output[2],
                 int64_t length)
{
    const int64_t copied = std::min(frames, length);
    for (int ch = 0; ch < 2; ++ch)
    {
        std::copy(input[ch], input[ch] + copied, output[ch]);
        std::fill(output[ch] + copied, output[ch] + length, 0.0f);
    }
}

// The kernel over offsets x = t - j for consecutive j. The angles of consecutive
// taps differ by a fixed step, so sin and cos of every tap come from those of the
// first tap and a table of the steps: two library calls per output sample each for
// the sinc and the window, in place of two per tap.
class SincKernel
{
public:
    SincKernel(double cutoff, int64_t halfWidth)
        : cutoff(cutoff), halfWidth(halfWidth), sincStep(2 * halfWidth + 1),
          windowStep(2 * halfWidth + 1), weights(2 * halfWidth + 1)
    {
        for (int64_t m = 0; m <= 2 * halfWidth; ++m)
        {
            const double sincAngle = cutoff * pi * static_cast<double>(m);
            const double windowAngle = pi * static_cast<double>(m) / static_cast<double>(halfWidth);
            sincStep[m] = {std::cos(sincAngle), std::sin(sincAngle)};
            windowStep[m] = {std::cos(windowAngle), std::sin(windowAngle)};
        }
    }

    // Weights for j = first .. first + count - 1 around position t.
    const double* weigh(double t, int64_t first, int64_t count)
    {
        const double x0 = t - static_cast<double>(first);
        const double sinc0 = cutoff * pi * x0;
        const double window0 = pi * x0 / static_cast<double>(halfWidth);
        const double sinSinc0 = std::sin(sinc0), cosSinc0 = std::cos(sinc0);
        const double sinWindow0 = std::sin(window0), cosWindow0 = std::cos(window0);
        for (int64_t m = 0; m < count; ++m)
        {
            // x = x0 - m: sin(a - b) and cos(a - b) from the first tap and the step.
            const double angle = cutoff * pi * (x0 - static_cast<double>(m));
            const double sinAngle = sinSinc0 * sincStep[m].cos - cosSinc0 * sincStep[m].sin;
            const double sinc = std::fabs(angle) < sincNearZero ? 1.0 : sinAngle / angle;
            const double cosWindow =
                cosWindow0 * windowStep[m].cos + sinWindow0 * windowStep[m].sin;
            weights[m] = cutoff * sinc * (0.5 + 0.5 * cosWindow);
        }
        return weights.data();
    }

private:
    struct Rotation
    {
        double cos = 1.0;
        double sin = 0.0;
    };

    double cutoff;
    int64_t halfWidth;
    std::vector<Rotation> sincStep;
    std::vector<Rotation> windowStep;
    std::vector<double> weights;
};

} // namespace

void resampleImpulse(const float* const input[2], int64_t frames, double fileRate,
                     double processingRate, float* const output[2], int64_t length)
{
    if (processingRate == fileRate)
    {
        copyImpulse(input, frames, output, length);
        return;
    }
    const double ratio = fileRate / processingRate;
    const double cutoff = std::min(1.0, 1.0 / ratio);
    const auto halfWidth = static_cast<int64_t>(std::ceil(zeroCrossings / cutoff));
    SincKernel kernel(cutoff, halfWidth);

    for (int64_t k = 0; k < length; ++k)
    {
        const double t = static_cast<double>(k) * ratio;
        const auto centre = static_cast<int64_t>(t);
        const int64_t first = std::max<int64_t>(0, centre - halfWidth + 1);
        const int64_t last = std::min(centre + halfWidth, frames - 1);
        if (first > last)
        {
            output[0][k] = output[1][k] = 0.0f;
            continue;
        }
        const double* weights = kernel.weigh(t, first, last - first + 1);
        for (int ch = 0; ch < 2; ++ch)
        {
            double sum = 0.0;
            for (int64_t j = first; j <= last; ++j)
                sum += static_cast<double>(input[ch][j]) * weights[j - first];
            output[ch][k] = static_cast<float>(sum);
        }
    }
}

} // namespace morvik
