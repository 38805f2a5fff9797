#pragma once

namespace morvik::test
{

// JUCE 7.0.5 looks up the window-manager atoms "only if they exist" and then
// hands the missing ones (None) to the X server, which answers BadAtom and ends
// the process on a server without a window manager, such as a bare Xvfb. This
// creates every atom it looks up that way, on a connection to $DISPLAY that
// stays open until the process ends so the server keeps them. Call it before
// JUCE opens its own connection. False when no display can be opened.
bool createWindowManagerAtoms();

} // namespace morvik::test
