#pragma once

namespace morvik
{

// A left/right pair with the element-wise arithmetic the engine's blends need.
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;

    float operator[](int channel) const { return channel == 0 ? left : right; }
};

inline StereoSample operator*(float g, StereoSample s)
{
    return {g * s.left, g * s.right};
}

inline StereoSample operator+(StereoSample a, StereoSample b)
{
    return {a.left + b.left, a.right + b.right};
}

} // namespace morvik
