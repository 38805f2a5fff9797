#include "UiScale.h"

#include <cmath>
#include <initializer_list>

namespace morvik
{

float snapUiScale(double scale)
{
    if (!std::isfinite(scale))
        return 1.0f;
    // Starting at 1 and replacing only on a strictly closer candidate gives the ties.
    double best = 1.0;
    for (double candidate : {0.75, 1.0, 1.25, 1.5, 2.0})
        if (std::abs(candidate - scale) < std::abs(best - scale))
            best = candidate;
    return static_cast<float>(best);
}

} // namespace morvik
