#pragma once

#include "Outside.h"

#include <juce_core/juce_core.h>

#include <memory>

// Replaces the process's outside reach for one test: a clock the test sets, and
// recorders for opened links and copied texts. Build it before the editor.
struct OutsideRecorder
{
    juce::int64 now = 1'000'000;
    juce::StringArray openedLinks;
    juce::StringArray copiedTexts;

    OutsideRecorder() : scoped(std::make_unique<novarilumex::release::ScopedOutside>(fake())) {}

    void advance(double milliseconds) { now += static_cast<juce::int64>(milliseconds); }

private:
    novarilumex::release::Outside fake()
    {
        novarilumex::release::Outside outside;
        outside.nowMs = [this] { return now; };
        outside.openLink = [this](const juce::String& address)
        {
            openedLinks.add(address);
            return true;
        };
        outside.copyText = [this](const juce::String& text) { copiedTexts.add(text); };
        return outside;
    }

    std::unique_ptr<novarilumex::release::ScopedOutside> scoped;
};
