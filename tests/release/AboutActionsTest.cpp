/*
 * Tests the about panel's children, texts, button actions and layout. The fixture installs an
 * Outside whose openLink and copyText record their arguments, with openLink returning launchWorks,
 * so clicks never reach the desktop. scope is declared before about, so the fake is in place when
 * the panel is built and is removed only after the panel is destroyed. Buttons are clicked by
 * calling onClick directly, and the status label's text is read back to see which clicks change
 * it.
 */
#include "AboutActions.h"
#include "Addresses.h"
#include "Outside.h"
#include "ProductTexts.h"
#include "TestProcessor.h"

#include <gtest/gtest.h>

using namespace novarilumex::release;
using releasetest::TestEditor;
using releasetest::TestProcessor;

namespace
{

// Records what would have been opened or copied; launching can be made to fail.
class AboutActionsTest : public ::testing::Test
{
protected:
    juce::StringArray opened;
    juce::StringArray copied;
    bool launchWorks = true;
    ScopedOutside scope{recorders()};
    AboutActions about;

    // The lambdas capture this, so the recorded lists and launchWorks belong to the running test.
    Outside recorders()
    {
        Outside fake;
        fake.openLink = [this](const juce::String& address)
        {
            opened.add(address);
            return launchWorks;
        };
        fake.copyText = [this](const juce::String& text) { copied.add(text); };
        return fake;
    }

    // Calls onClick with no mouse event, since the panel itself takes no clicks.
    static void click(juce::Button& button) { button.onClick(); }
    juce::String status() const { return about.status.getText(); }
};

const juce::String site = siteAddress;
constexpr const char* initialStatus = "Full functionality, offline. Take your sound higher.";

} // namespace

TEST_F(AboutActionsTest, BuildsItsChildrenInOrderWithTheirTexts)
{
    const juce::Component* expected[] = {&about.summary,           &about.status,
                                         &about.feedbackButton,    &about.copyReportButton,
                                         &about.copyAddressButton, &about.manualButton,
                                         &about.licencesButton,    &about.websiteButton,
                                         &about.supportButton};
    // Order is the summary, the status, the three buttons of the first row, then the four of the
    // second.
    ASSERT_EQ(about.getNumChildComponents(), 9);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(about.getChildComponent(i), expected[i]) << i;
        EXPECT_TRUE(expected[i]->isVisible()) << i;
    }
    EXPECT_EQ(about.feedbackButton.getButtonText(), "Feedback & Report a Bug");
    EXPECT_EQ(about.feedbackButton.getComponentID(), "release.feedback");
    EXPECT_EQ(about.copyReportButton.getButtonText(), "Copy bug report");
    EXPECT_EQ(about.copyReportButton.getComponentID(), "release.copy-report");
    EXPECT_EQ(about.copyAddressButton.getButtonText(), supportEmail);
    EXPECT_EQ(about.copyAddressButton.getTitle(), "Copy support email address");
    EXPECT_EQ(about.copyAddressButton.getTooltip(), "Copy support email address");
    EXPECT_EQ(about.manualButton.getButtonText(), "User manual");
    EXPECT_EQ(about.licencesButton.getButtonText(), "Third-party licenses");
    EXPECT_EQ(about.websiteButton.getButtonText(), "Website");
    EXPECT_EQ(about.supportButton.getButtonText(), "Support NOVARILUMEX");
    EXPECT_EQ(status(), initialStatus);
    bool clicksHere = true;
    bool clicksOnChildren = false;
    // The panel refuses clicks on itself but passes them to its children.
    about.getInterceptsMouseClicks(clicksHere, clicksOnChildren);
    EXPECT_FALSE(clicksHere);
    EXPECT_TRUE(clicksOnChildren);
}

TEST_F(AboutActionsTest, SummaryLearnsTheFormatWhenItJoinsAnEditor)
{
    // Outside an editor the summary has no plugin format to show.
    EXPECT_TRUE(about.summary.getText().startsWith("Morvik 1.0.0  |  Format unavailable  |"));
    const auto processor = TestProcessor::make(juce::AudioProcessor::wrapperType_VST3);
    TestEditor editor(*processor);
    juce::Component page;
    page.addAndMakeVisible(about);
    editor.addAndMakeVisible(page);
    // Inside an editor, even nested in a plain page, the summary uses the processor's wrapper
    // type; taking the page out puts the placeholder back.
    EXPECT_EQ(about.summary.getText(), productSummary(juce::AudioProcessor::wrapperType_VST3));
    editor.removeChildComponent(&page);
    EXPECT_TRUE(about.summary.getText().contains("Format unavailable"));
}

TEST_F(AboutActionsTest, FeedbackMailCarriesTheSubjectAndTheEditorsReport)
{
    const auto processor = TestProcessor::make(juce::AudioProcessor::wrapperType_AudioUnit);
    TestEditor editor(*processor);
    editor.addAndMakeVisible(about);

    // The mail link and the status text are the same whether the launch works or fails, and
    // nothing is copied.
    for (const bool works : {true, false})
    {
        launchWorks = works;
        opened.clear();
        click(about.feedbackButton);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0],
                  juce::String("mailto:") + supportEmail +
                      "?subject=%5BNOVARILUMEX%5D%20Morvik%201.0.0%20%E2%80%93%20"
                      "Feedback%20%2F%20Bug%20report&body=" +
                      percentEncode(supportReport(juce::AudioProcessor::wrapperType_AudioUnit)));
        // The editor's report travels in the body in percent-encoded form.
        EXPECT_TRUE(opened[0].contains("Plugin%20format%3A%20AUv2%0D%0A"));
        EXPECT_EQ(status(), "If your mail app does not open, choose Copy bug report.");
    }
    EXPECT_TRUE(copied.isEmpty());
}

TEST_F(AboutActionsTest, CopiesTheReportAndTheAddress)
{
    click(about.copyReportButton);
    click(about.copyReportButton);
    ASSERT_EQ(copied.size(), 2);
    // With no editor the report is built for the undefined wrapper type.
    EXPECT_EQ(copied[0], supportReport(juce::AudioProcessor::wrapperType_Undefined));
    EXPECT_EQ(status(), "Report copied. Review it before sending.");

    click(about.copyAddressButton);
    ASSERT_EQ(copied.size(), 3);
    EXPECT_EQ(copied[2], supportEmail);
    EXPECT_EQ(status(), "Support email address copied.");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AboutActionsTest, WebLinksAndTheirStatusLines)
{
    click(about.manualButton);
    EXPECT_EQ(status(), initialStatus); // only a failed launch speaks
    launchWorks = false;
    click(about.manualButton);
    EXPECT_EQ(status(), "See the Guide here or the PDF in your download.");
    launchWorks = true;

    click(about.licencesButton);
    EXPECT_EQ(status(), "Built with " + juce::SystemStats::getJUCEVersion() +
                            ". See the About text and the Third-Party Notices in the download.");

    // A marker text shows that the website and support links leave the status alone when they
    // launch.
    about.status.setText("unchanged", juce::dontSendNotification);
    click(about.websiteButton);
    click(about.supportButton);
    EXPECT_EQ(status(), "unchanged");

    // The manual address is opened on both clicks, the failed one included.
    const juce::StringArray expected{site + "/manuals/morvik/#version-1.0.0",
                                     site + "/manuals/morvik/#version-1.0.0",
                                     site + "/legal/third-party/", site, site + "/support"};
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(copied.isEmpty());
}

TEST_F(AboutActionsTest, LayoutLeavesTheQuartersRemainderEmpty)
{
    about.setBounds(0, 0, 403, 300);
    EXPECT_EQ(about.summary.getBounds(), juce::Rectangle<int>(0, 0, 403, 51));
    // 403 x 39 / 100 = 157; then 39/100 of the 246 left = 95; the rest 151.
    EXPECT_EQ(about.feedbackButton.getBounds(), juce::Rectangle<int>(2, 52, 153, 26));
    EXPECT_EQ(about.copyReportButton.getBounds(), juce::Rectangle<int>(159, 52, 91, 26));
    EXPECT_EQ(about.copyAddressButton.getBounds(), juce::Rectangle<int>(254, 52, 147, 26));
    // Quarters of 100; the last 3 pixels stay empty.
    EXPECT_EQ(about.manualButton.getBounds(), juce::Rectangle<int>(2, 80, 96, 26));
    EXPECT_EQ(about.licencesButton.getBounds(), juce::Rectangle<int>(102, 80, 96, 26));
    EXPECT_EQ(about.websiteButton.getBounds(), juce::Rectangle<int>(202, 80, 96, 26));
    EXPECT_EQ(about.supportButton.getBounds(), juce::Rectangle<int>(302, 80, 96, 26));
    EXPECT_EQ(about.status.getBounds(), juce::Rectangle<int>(0, 107, 403, 193));

    // Too small for the rows: nothing gets a negative size.
    about.setBounds(0, 0, 3, 60);
    EXPECT_EQ(about.summary.getBounds(), juce::Rectangle<int>(0, 0, 3, 51));
    // With 60 pixels the first row keeps only 7, the second none, and the status starts at the
    // bottom edge with zero height.
    EXPECT_EQ(about.feedbackButton.getBounds(), juce::Rectangle<int>(2, 52, 0, 7));
    EXPECT_EQ(about.manualButton.getBounds(), juce::Rectangle<int>(2, 61, 0, 0));
    EXPECT_EQ(about.status.getBounds(), juce::Rectangle<int>(0, 60, 3, 0));
}
