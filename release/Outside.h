#pragma once

#include "UserHome.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace novarilumex::release
{

// Opens an address with the desktop's opener: `xdg-open` started directly with the address
// as its one argument, never through a shell, so no character of the address can change
// the command. False when the address is not a plain "scheme:..." address or the opener
// could not be started.
bool openLinkWithDesktop(const juce::String& address);

// What the editor and the release code reach outside the process through. Message thread
// only; tests replace the members with recorders, a fixed clock and a private home.
struct Outside
{
    // default: xdg-open with the address as one argument, no shell
    std::function<bool(const juce::String& address)> openLink = openLinkWithDesktop;
    // default: juce::SystemClipboard
    std::function<void(const juce::String& text)> copyText;
    // default: juce::Time::currentTimeMillis
    std::function<juce::int64()> nowMs = [] { return juce::Time::currentTimeMillis(); };
    // behind every per-user folder lookup
    novarilumex::paths::UserDatabaseLookup userDatabase = ::getpwuid_r;

    Outside();
};

// The process-wide instance.
Outside& outside();

// Tests: installs a replacement for its lifetime and restores the previous one afterwards.
struct ScopedOutside
{
    explicit ScopedOutside(Outside replacement);
    ~ScopedOutside();

    ScopedOutside(const ScopedOutside&) = delete;
    ScopedOutside& operator=(const ScopedOutside&) = delete;

private:
    Outside previous;
};

} // namespace novarilumex::release
