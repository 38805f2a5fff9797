#include "SpatialRoom.h"

namespace morvik
{

void SpatialRoom::prepare(double fs)
{
    sampleRate = fs;
}

void SpatialRoom::reset()
{
    age = 0;
}

void SpatialRoom::setMode(int kind)
{
    mode = kind;
}

std::pair<float, float> SpatialRoom::tick(float, float)
{
    return {0.0f, 0.0f};
}

} // namespace morvik
