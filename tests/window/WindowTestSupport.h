#pragma once

#include "editor/window/FindById.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Runs the message loop for a while: what the X server and JUCE's timers send arrives.
inline void pumpMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}
