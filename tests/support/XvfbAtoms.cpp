/*
 * Interns every name in the list, creating the atoms that are missing, on one connection that is
 * never closed, so the server keeps them for as long as the process runs. Later calls reuse that
 * connection; the result is false when no display opens or any intern fails.
 */
#include "XvfbAtoms.h"

#include <X11/Xlib.h>

#include <array>

namespace morvik::test
{
namespace
{

// Every name juce_linux_XWindowSystem.cpp asks for without creating it.
constexpr std::array windowManagerAtomNames{
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "WM_DELETE_WINDOW",
    "WM_CHANGE_STATE",
    "WM_STATE",
    "_NET_WM_PING",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_FULLSCREEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_ALLOWED_ACTIONS",
    "_NET_WM_ACTION_RESIZE",
    "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE",
    "_NET_WM_ACTION_CLOSE",
    "_NET_FRAME_EXTENTS",
    "_NET_WORKAREA",
    "_MOTIF_WM_HINTS",
    "_WIN_HINTS",
    "KWM_WIN_DECORATION",
    "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
};

// The server forgets atoms when its last client leaves: this one never does.
Display* keptConnection = nullptr;

} // namespace

bool createWindowManagerAtoms()
{
    // Opens the display only once it succeeds; a failed open is tried again on the next call.
    if (keptConnection == nullptr)
        keptConnection = XOpenDisplay(nullptr);
    if (keptConnection == nullptr)
        return false;
    for (const char* name : windowManagerAtomNames)
        if (XInternAtom(keptConnection, name, False) == None)
            return false;
    // Waits for the server to process all the interns before reporting success.
    XSync(keptConnection, False);
    return true;
}

} // namespace morvik::test
