#pragma once

#include <cstdint>
#include <vector>

namespace morvik::test
{

// What the X server shows in one window, read back at the X level (as another
// program would see it), one 0x00RRGGBB word per pixel, row by row.
struct WindowPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    bool empty() const { return rgb.empty(); }
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
    // How many different colours the window shows.
    std::size_t distinctColours() const;
};

// The window's size as the X server has it; {0, 0} when the window is unknown.
struct WindowSize
{
    int width = 0;
    int height = 0;
};
WindowSize windowSize(unsigned long window);

// Grabs the window's pixels (XGetImage on its own connection); empty on failure.
WindowPixels grabWindow(unsigned long window);

// Moves the pointer to a screen position, as a user's mouse would.
void movePointerTo(int x, int y);

} // namespace morvik::test
