/*
 * Reads a window's size and pixels back from the X server and moves the pointer, each call on a
 * short-lived Connection of its own rather than on JUCE's. A Connection opens the display from
 * $DISPLAY and installs ignoreXError for its lifetime, putting the previous handler back when it
 * closes. grabWindow turns each server pixel into a 0x00RRGGBB word by scaling every channel to
 * 0..255 through channelValue, whatever the visual's masks are.
 */
#include "XWindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace morvik::test
{
namespace
{

// A failed request (a window that is gone) must not end the test program.
int ignoreXError(Display*, XErrorEvent*)
{
    // Returning zero lets the program go on; the failed call's own result (a zero status or a null
    // image) is what the callers test.
    return 0;
}

struct Connection
{
    Display* display = XOpenDisplay(nullptr);
    // Members initialise in declaration order, so the display is opened before the handler is
    // swapped; the old handler is kept because Xlib's handler is process-wide.
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
        XSetErrorHandler(previous);
    }
};

// Shifts the mask down to its lowest set bit and scales the field to 0..255. With a 5-bit mask
// 0xF800, shift is 11 and maximum 31; pixel 0x8000 gives 16, and 16 * 255 / 31 = 131.
std::uint32_t channelValue(unsigned long pixel, unsigned long mask)
{
    // A zero mask would make the shift loop below run forever.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const auto maximum = mask >> shift;
    const auto value = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>(value * 255u / maximum);
}

} // namespace

std::size_t WindowPixels::distinctColours() const
{
    // Sorts a copy, so the row-by-row order that at() reads stays intact.
    auto sorted = rgb;
    std::sort(sorted.begin(), sorted.end());
    // On a sorted range, unique returns the end of the run of distinct values, so its distance
    // from begin is their count.
    return static_cast<std::size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

WindowSize windowSize(unsigned long window)
{
    Connection connection;
    XWindowAttributes attributes{};
    if (connection.display == nullptr ||
        XGetWindowAttributes(connection.display, window, &attributes) == 0)
        return {};
    return {attributes.width, attributes.height};
}

WindowPixels grabWindow(unsigned long window)
{
    Connection connection;
    XWindowAttributes attributes{};
    if (connection.display == nullptr ||
        XGetWindowAttributes(connection.display, window, &attributes) == 0 ||
        attributes.width <= 0 || attributes.height <= 0)
        return {};
    XImage* image =
        XGetImage(connection.display, window, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // Makes the server finish the request and report any error while ignoreXError is still
    // installed.
    XSync(connection.display, False);
    if (image == nullptr)
        return {};
    WindowPixels pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.reserve(static_cast<std::size_t>(pixels.width * pixels.height));
    // Row by row, so that the pixel at (x, y) lands at index y * width + x, as at() expects.
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto pixel = XGetPixel(image, x, y);
            pixels.rgb.push_back((channelValue(pixel, image->red_mask) << 16) |
                                 (channelValue(pixel, image->green_mask) << 8) |
                                 channelValue(pixel, image->blue_mask));
        }
    XDestroyImage(image);
    return pixels;
}

void movePointerTo(int x, int y)
{
    Connection connection;
    if (connection.display == nullptr)
        return;
    // With no source window, the pointer goes to the absolute root-window position; XSync makes
    // the move happen before the caller pumps messages.
    XWarpPointer(connection.display, None, DefaultRootWindow(connection.display), 0, 0, 0, 0, x, y);
    XSync(connection.display, False);
}

} // namespace morvik::test
