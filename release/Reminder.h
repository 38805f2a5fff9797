#pragma once

#include "ReminderStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace novarilumex::release
{

// The donation card in the editor's bottom-right corner. It gates nothing: it shows when the
// shared schedule says it is due and the editor is really on screen, at most one instance at
// a time, and records the answer. It follows the editor and the host window holding it.
class Reminder : public juce::Component, public juce::ComponentListener
{
public:
    Reminder();
    ~Reminder() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void componentMovedOrResized(juce::Component& component, bool wasMoved,
                                 bool wasResized) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void componentParentHierarchyChanged(juce::Component& component) override;

    // Joins `editor` as a hidden child above what it already holds, follows it and the host's
    // window around it, takes its place in the corner and shows when the schedule allows.
    void attachTo(juce::Component& editor);
    // Listens to the editor's outermost ancestor (the host's window in a plug-in).
    void observeHostComponent();
    // Shows the card when the editor has just come on screen and the schedule allows it;
    // hides it and lets another instance show one when the editor has left the screen.
    void checkEditor();
    // Records the answer and hides the card; a "Don't show again" that cannot be saved keeps
    // the card up with "Could not save".
    void dismiss(bool permanently, bool openSupportPage);
    // Places the card in the editor's bottom-right corner.
    void placeInEditor();

    juce::Component::SafePointer<juce::Component> hostEditor;
    juce::Component::SafePointer<juce::Component> observedTop;
    std::unique_ptr<ReminderStore> store;
    bool onScreen = false;
    juce::TextButton supportButton{"Support NOVARILUMEX"};
    juce::TextButton notNowButton{"Not now"};
    juce::TextButton neverButton{"Don't show again"};
    juce::TextButton dismissButton{"X"};

private:
    bool editorIsOnScreen() const;
    bool editorMayShowCard() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Reminder)
};

// The card's place inside an editor of `width` x `height`: at most 418 x 104, its right and
// bottom edges 14 pixels inside the editor's.
juce::Rectangle<int> reminderBounds(int width, int height);

// The folder holding the reminder's files: the maker's shared folder for the user that
// outside().userDatabase names; empty when there is none.
juce::File reminderFolder();

} // namespace novarilumex::release
