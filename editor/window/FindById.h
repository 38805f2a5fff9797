#pragma once

// Finds the window's parts by the component ids the editor gives them, for programs that
// drive or picture the editor from outside (tests, benchmarks, snapshots).

#include <juce_gui_basics/juce_gui_basics.h>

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
