/*
 * Builds and lays out the About page's support block. Each button is wired to an action that opens
 * a link or copies text through outside(), and the action then reports what it did on the status
 * label. Both the summary and the report name the plug-in format, which wrapperType finds through
 * the enclosing AudioProcessorEditor. The summary is therefore set in the constructor and again
 * whenever the parent hierarchy changes. resized stacks a summary band, two button rows and a
 * status line that fills what remains.
 */
#include "AboutActions.h"

#include "Addresses.h"
#include "Outside.h"
#include "Product.h"
#include "ProductTexts.h"
#include "editor/skin/Fonts.h"

namespace novarilumex::release
{

namespace
{

// Pixel heights of the summary band and of each button row. resized caps each one by the height
// left, so a short block loses its lower rows first.
constexpr int summaryHeight = 51;
constexpr int rowHeight = 28;

// Buttons keep a small gap to their neighbours; a rectangle too small for it gets no size.
juce::Rectangle<int> shrinkButtonArea(juce::Rectangle<int> area)
{
    // A 100 by 28 cell at (x, y) becomes 96 by 26 at (x + 2, y + 1). A width under 4 or a height
    // under 2 clamps to zero.
    return {area.getX() + 2, area.getY() + 1, juce::jmax(0, area.getWidth() - 4),
            juce::jmax(0, area.getHeight() - 2)};
}

juce::String site(const char* path = "")
{
    // The path is appended as given, so site("/support") yields the site address followed by
    // "/support". With no path, the result is the bare address.
    return juce::String(siteAddress) + path;
}

} // namespace

AboutActions::AboutActions()
{
    // The block itself lets clicks through, while its children still receive them.
    setInterceptsMouseClicks(false, true);

    summary.setJustificationType(juce::Justification::centredLeft);
    summary.setMinimumHorizontalScale(0.8f);
    // At construction there is no parent yet, so wrapperType() is undefined and the summary reads
    // "Format unavailable" until parentHierarchyChanged runs.
    summary.setText(productSummary(wrapperType()), juce::dontSendNotification);

    status.setJustificationType(juce::Justification::centredLeft);
    status.setFont(uiFont(12.0f));
    status.setText("Full functionality, offline. Take your sound higher.",
                   juce::dontSendNotification);

    feedbackButton.setComponentID("release.feedback");
    copyReportButton.setComponentID("release.copy-report");
    copyAddressButton.setButtonText(supportEmail);
    copyAddressButton.setTitle("Copy support email address");
    copyAddressButton.setTooltip("Copy support email address");

    feedbackButton.onClick = [this] { sendFeedback(); };
    copyReportButton.onClick = [this] { copyReport(); };
    copyAddressButton.onClick = [this] { copyAddress(); };
    manualButton.onClick = [this] { openManual(); };
    licencesButton.onClick = [this] { showLicences(); };
    // These two actions need no member state, so their lambdas capture nothing.
    websiteButton.onClick = [] { outside().openLink(site()); };
    supportButton.onClick = [] { outside().openLink(site("/support")); };

    for (auto* child : std::initializer_list<juce::Component*>{
             &summary, &status, &feedbackButton, &copyReportButton, &copyAddressButton,
             &manualButton, &licencesButton, &websiteButton, &supportButton})
        addAndMakeVisible(child);
}

AboutActions::~AboutActions() = default;

juce::AudioProcessor::WrapperType AboutActions::wrapperType() const
{
    // Walks up through the parents to the nearest AudioProcessorEditor and reads its processor's
    // wrapper type.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor->processor.wrapperType;
    return juce::AudioProcessor::wrapperType_Undefined;
}

void AboutActions::parentHierarchyChanged()
{
    // Built before it joins an editor, the summary learns the plug-in format here.
    summary.setText(productSummary(wrapperType()), juce::dontSendNotification);
}

void AboutActions::resized()
{
    auto area = getLocalBounds();
    summary.setBounds(area.removeFromTop(juce::jmin(area.getHeight(), summaryHeight)));

    auto firstRow = area.removeFromTop(juce::jmin(area.getHeight(), rowHeight));
    // width is taken from the whole component, so both rows divide the same total. At 400 px,
    // feedback gets 156 px, copy-report 39% of the remaining 244 (95 px), and the address button
    // the last 149 px.
    const int width = getWidth();
    feedbackButton.setBounds(shrinkButtonArea(firstRow.removeFromLeft(width * 39 / 100)));
    copyReportButton.setBounds(
        shrinkButtonArea(firstRow.removeFromLeft(firstRow.getWidth() * 39 / 100)));
    copyAddressButton.setBounds(shrinkButtonArea(firstRow));

    // Pixels the quarters leave over stay empty at the right.
    auto secondRow = area.removeFromTop(juce::jmin(area.getHeight(), rowHeight));
    // Each of the four buttons gets width / 4, capped by what is left of the row. At 402 px that
    // means four cells of 100 px and 2 px left empty.
    for (auto* button : {&manualButton, &licencesButton, &websiteButton, &supportButton})
        button->setBounds(shrinkButtonArea(
            secondRow.removeFromLeft(juce::jmin(secondRow.getWidth(), width / 4))));

    // The status line takes whatever height remains below the two rows, which may be none.
    status.setBounds(area);
}

juce::String AboutActions::feedbackLink() const
{
    // Subject and body are encoded separately, so spaces, '&', '?' and line breaks in them cannot
    // split the mailto query. The report's CR LF endings become %0D%0A.
    const auto subject = juce::String("[NOVARILUMEX] ") + productName + " " + productVersion +
                         juce::String::fromUTF8(" \xe2\x80\x93 Feedback / Bug report");
    return juce::String("mailto:") + supportEmail + "?subject=" + percentEncode(subject) +
           "&body=" + percentEncode(supportReport(wrapperType()));
}

void AboutActions::sendFeedback()
{
    // Whether a mail program opened cannot be known, so the fallback is always named.
    outside().openLink(feedbackLink());
    status.setText("If your mail app does not open, choose Copy bug report.",
                   juce::dontSendNotification);
}

void AboutActions::copyReport()
{
    // Copies the same report that the feedback mail carries in its body.
    outside().copyText(supportReport(wrapperType()));
    status.setText("Report copied. Review it before sending.", juce::dontSendNotification);
}

void AboutActions::copyAddress()
{
    outside().copyText(supportEmail);
    status.setText("Support email address copied.", juce::dontSendNotification);
}

void AboutActions::openManual()
{
    // The page path is built from the lower-cased product name with an anchor for the version, for
    // example "/manuals/<name>/#version-1.0.0".
    const auto manual =
        site("/manuals/") + juce::String(productName).toLowerCase() + "/#version-" + productVersion;
    // The status changes only when openLink returns false. A successful open leaves the previous
    // message in place.
    if (!outside().openLink(manual))
        status.setText("See the Guide here or the PDF in your download.",
                       juce::dontSendNotification);
}

void AboutActions::showLicences()
{
    // The status names the JUCE version before the notices page is opened, whatever openLink then
    // returns.
    status.setText("Built with " + juce::SystemStats::getJUCEVersion() +
                       ". See the About text and the Third-Party Notices in the download.",
                   juce::dontSendNotification);
    outside().openLink(site("/legal/third-party/"));
}

} // namespace novarilumex::release
