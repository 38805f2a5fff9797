/*
 * Builds the processor and its editor together for page tests, with no window on screen, and gives
 * tests ways in. Controls are found by component ID. Parameters can be set either through the host
 * path or by writing the raw atomic. One refresh pass can be run by hand. The undo and redo stacks
 * and the plan are read under the processor's own mutexes. pumpMessages delivers queued
 * asynchronous updates that a tick does not.
 */
#pragma once

#include "MorVikAudioProcessor.h"
#include "editor/MorVikAudioProcessorEditor.h"
#include "editor/window/FindById.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string_view>

// A processor with its editor, built as a host builds them (no window on screen).
struct EditorFixture
{
    // Declared before the editor, so it is built first and destroyed last; the editor must not
    // outlive it.
    MorVikAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};

    MorVikAudioProcessorEditor& window()
    {
        // The reference cast throws std::bad_cast if createEditor returned some other editor type.
        return dynamic_cast<MorVikAudioProcessorEditor&>(*editor);
    }

    // One pass of the editor's 30 Hz refresh.
    void tick() { window().timerCallback(); }

    template <typename Type = juce::Component> Type& find(const juce::String& id)
    {
        // A missing ID records a test failure, and then the cast of the null pointer also gives
        // null, so the call throws rather than returning a dangling reference.
        auto* found = findById(*editor, id);
        if (found == nullptr)
            ADD_FAILURE() << "no component \"" << id << "\"";
        auto* typed = dynamic_cast<Type*>(found);
        if (typed == nullptr)
            throw std::runtime_error(("component of another kind: " + id).toStdString());
        return *typed;
    }

    bool has(const juce::String& id) { return findById(*editor, id) != nullptr; }

    // The page: the window's first child, parent of every control.
    juce::Component& page() { return *editor->getChildComponent(0); }

    void setRaw(int row, float value)
    {
        // Stores the plain value straight into the atomic, with no normalisation and no host
        // notification; the page sees it only on the next tick.
        processor.parameterValues[static_cast<std::size_t>(row)]->store(value);
    }

    void setParameter(std::string_view id, float plainValue)
    {
        auto* parameter = processor.valueTreeState.getParameter(
            juce::String::fromUTF8(id.data(), static_cast<int>(id.size())));
        // If the ID is unknown, ASSERT_NE fails the test and returns from this void function
        // before any value is written.
        ASSERT_NE(parameter, nullptr);
        // The plain value is mapped to 0..1 first, because setValueNotifyingHost takes a
        // normalised value.
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));
    }

    std::size_t undoSteps()
    {
        // historyLock guards both stacks, so sizes are read under it.
        const std::lock_guard<std::mutex> lock(processor.historyLock);
        return processor.undoStack.size();
    }

    std::size_t redoSteps()
    {
        const std::lock_guard<std::mutex> lock(processor.historyLock);
        return processor.redoStack.size();
    }

    morvik::Plan plan()
    {
        const std::lock_guard<std::mutex> lock(processor.soundLock);
        // Returns a copy taken under soundLock, so later reads do not race the processor.
        return processor.plan;
    }
};

inline void pumpMessages(int milliseconds = 20)
{
    // Runs the message loop for the given time so queued callbacks, such as attachment updates,
    // reach the controls.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}
