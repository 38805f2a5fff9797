#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Runs the message loop for a while: what the X server and JUCE's timers send arrives.
inline void pumpMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// The first component under `root` (depth first) with the component id `id`.
inline juce::Component* findById(juce::Component& root, const juce::String& id)
{
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findById(*child, id))
            return found;
    }
    return nullptr;
}
