#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace novarilumex::release
{

// The support block of the About page: the product summary, seven action buttons (feedback
// mail, bug report and address to the clipboard, manual, licences, web site, support page)
// and a status line saying what the last action did. Links and the clipboard go through
// outside(), so tests see what would have been opened or copied.
class AboutActions : public juce::Component
{
public:
    AboutActions();
    ~AboutActions() override;

    void parentHierarchyChanged() override;
    void resized() override;

    // The feedback mail: subject and support report, percent-encoded into a mailto link.
    juce::String feedbackLink() const;

    juce::Label summary;
    juce::Label status;
    juce::TextButton feedbackButton{"Feedback & Report a Bug"};
    juce::TextButton copyReportButton{"Copy bug report"};
    juce::TextButton copyAddressButton;
    juce::TextButton manualButton{"User manual"};
    juce::TextButton licencesButton{"Third-party licenses"};
    juce::TextButton websiteButton{"Website"};
    juce::TextButton supportButton{"Support NOVARILUMEX"};

private:
    // The plug-in format of the editor this block sits in; undefined outside an editor.
    juce::AudioProcessor::WrapperType wrapperType() const;

    void sendFeedback();
    void copyReport();
    void copyAddress();
    void openManual();
    void showLicences();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutActions)
};

} // namespace novarilumex::release
