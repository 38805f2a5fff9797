/*
 * Shows a dismissible support card in the lower-right corner of a plug-in editor and records the
 * user's answer. attachTo adds the card as a hidden child and listens to both the editor and its
 * top-level component. Every move, resize, visibility change or hierarchy change reruns
 * checkEditor, which acts only when the editor's on-screen state flips. When the editor appears, a
 * ReminderStore is opened in the settings folder and the card shows only if claim succeeds at the
 * current time. dismiss saves the answer while the visible lock is held, releases the lock, and
 * may open the support page.
 */
#include "Reminder.h"

#include "Addresses.h"
#include "Outside.h"
#include "UserPaths.h"
#include "editor/skin/Fonts.h"

namespace novarilumex::release
{

namespace
{

constexpr const char* cardText =
    "Enjoying NOVARILUMEX? If my plugins inspire your music, consider supporting my "
    "independent development. Always free. Always fully functional.";

juce::Rectangle<int> insetSideways(juce::Rectangle<int> area)
{
    return {area.getX() + 2, area.getY(), juce::jmax(0, area.getWidth() - 4), area.getHeight()};
}

juce::Rectangle<int> displayedArea(const juce::Component& component)
{
    return component.localAreaToGlobal(component.getLocalBounds());
}

} // namespace

juce::Rectangle<int> reminderBounds(int width, int height)
{
    // There is a 14 px margin on each side, and the card is at most 418 by 104. In an 800 by 600
    // editor, roomX is 772 and roomY 572, so the card sits at x = 772 - 418 + 14 = 368 and y = 572
    // - 104 + 14 = 482.
    const int roomX = juce::jmax(0, width - 28);
    const int roomY = juce::jmax(0, height - 28);
    const int cardWidth = juce::jmin(roomX, 418);
    const int cardHeight = juce::jmin(roomY, 104);
    return {roomX - cardWidth + 14, roomY - cardHeight + 14, cardWidth, cardHeight};
}

juce::File reminderFolder()
{
    // The folder is resolved through outside().userDatabase, so replacing that lookup also moves
    // where answers are kept.
    return novarilumex::paths::settingsRoot(outside().userDatabase);
}

Reminder::Reminder()
{
    setTitle("Support NOVARILUMEX");
    setWantsKeyboardFocus(false);
    dismissButton.setTitle("Dismiss support reminder");
    dismissButton.setTooltip("Not now");

    supportButton.onClick = [this] { dismiss(false, true); };
    notNowButton.onClick = [this] { dismiss(false, false); };
    neverButton.onClick = [this] { dismiss(true, false); };
    dismissButton.onClick = [this] { dismiss(false, false); };

    // The host keeps its keyboard: nothing here takes focus, clicked or not.
    for (auto* button : {&supportButton, &notNowButton, &neverButton, &dismissButton})
    {
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
        addAndMakeVisible(button);
    }
    // The card starts hidden. Only a successful claim in checkEditor shows it.
    setVisible(false);
}

Reminder::~Reminder()
{
    // Undoes both listener registrations made in attachTo and observeHostComponent, then drops the
    // store, as happens when the editor leaves the screen.
    if (observedTop != nullptr)
        observedTop->removeComponentListener(this);
    if (hostEditor != nullptr)
        hostEditor->removeComponentListener(this);
    store.reset();
}

void Reminder::attachTo(juce::Component& editor)
{
    hostEditor = &editor;
    editor.addChildComponent(this);
    editor.addComponentListener(this);
    // Listeners and the top-level observation come first, then placement. checkEditor runs last,
    // so an editor that is already on screen shows its card at once.
    observeHostComponent();
    placeInEditor();
    checkEditor();
}

void Reminder::placeInEditor()
{
    if (hostEditor != nullptr)
        setBounds(reminderBounds(hostEditor->getWidth(), hostEditor->getHeight()));
}

void Reminder::observeHostComponent()
{
    if (hostEditor == nullptr)
        return;
    auto* top = hostEditor->getTopLevelComponent();
    // The editor is already listened to directly. When it is its own top level, for example before
    // the host places it in a window, no second listener is added.
    if (top == hostEditor.getComponent())
        top = nullptr;
    // Registration changes only when the top level changes, so repeated hierarchy events never add
    // the listener twice.
    if (observedTop.getComponent() == top)
        return;
    if (observedTop != nullptr)
        observedTop->removeComponentListener(this);
    observedTop = top;
    if (top != nullptr)
        top->addComponentListener(this);
}

bool Reminder::editorIsOnScreen() const
{
    // The editor counts as on screen only if it is showing, has a peer, has a non-empty global
    // area, and overlaps at least one display. An editor moved wholly off every display counts as
    // off screen.
    if (!hostEditor->isShowing() || hostEditor->getPeer() == nullptr)
        return false;
    const auto area = displayedArea(*hostEditor);
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return false;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (display.totalArea.intersects(area))
            return true;
    return false;
}

// Offline renders and builds that do not know their format show no card.
bool Reminder::editorMayShowCard() const
{
    const auto* editor = dynamic_cast<const juce::AudioProcessorEditor*>(hostEditor.getComponent());
    return editor != nullptr &&
           editor->processor.wrapperType != juce::AudioProcessor::wrapperType_Undefined &&
           !editor->processor.isNonRealtime();
}

void Reminder::checkEditor()
{
    if (hostEditor == nullptr)
        return;
    const bool nowOnScreen = editorIsOnScreen();
    // Only transitions act. Repeated events while the editor stays on or off screen leave the card
    // and store alone, so claim runs once per appearance.
    if (nowOnScreen == onScreen)
        return;
    onScreen = nowOnScreen;

    if (!onScreen)
    {
        // Releases the visible lock, so another instance may show its card.
        setVisible(false);
        store.reset();
        return;
    }

    // onScreen is already updated, so an editor that may not show a card does not try again until
    // it leaves the screen and comes back.
    if (!editorMayShowCard())
        return;
    // Each appearance gets a fresh store, and claim decides using outside().nowMs. The button text
    // is reset in case an earlier "Could not save" remains.
    store = std::make_unique<ReminderStore>(reminderFolder());
    if (store->claim(outside().nowMs()))
    {
        neverButton.setButtonText("Don't show again");
        setVisible(true);
        toFront(false);
    }
}

void Reminder::dismiss(bool permanently, bool openSupportPage)
{
    if (store != nullptr)
    {
        // Saving requires the visible lock, and the && skips saveAnswer when the lock is not held,
        // so a permanent answer then counts as unsaved.
        const bool saved =
            store->holdsVisibleLock() && store->saveAnswer(outside().nowMs(), permanently);
        if (permanently && !saved)
        {
            // The user can try again or choose another answer.
            neverButton.setButtonText("Could not save");
            return;
        }
        // An answer that is not permanent closes the card even if saving it failed.
        store->releaseVisibleLock();
    }
    setVisible(false);
    if (openSupportPage)
        outside().openLink(juce::String(siteAddress) + "/support");
}

void Reminder::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    // Only a resize of the editor itself moves the card. Moves of the top-level component just
    // recheck the on-screen state.
    if (wasResized && &component == hostEditor.getComponent())
        placeInEditor();
    checkEditor();
}

void Reminder::componentVisibilityChanged(juce::Component&)
{
    checkEditor();
}

void Reminder::componentParentHierarchyChanged(juce::Component&)
{
    observeHostComponent();
    checkEditor();
}

void Reminder::paint(juce::Graphics& g)
{
    // The half-pixel inset puts the 1 px outline on whole pixels.
    const juce::Rectangle<float> card{0.5f, 0.5f, juce::jmax(0.0f, getWidth() - 1.0f),
                                      juce::jmax(0.0f, getHeight() - 1.0f)};

    auto background = findColour(juce::ResizableWindow::backgroundColourId);
    const auto brightest =
        juce::jmax(background.getRed(), background.getGreen(), background.getBlue());
    // A background whose brightest channel is above 0.36 of full (about 92 of 255) is darkened so
    // that the near-white text stays readable.
    if (brightest / 255.0f > 0.36f)
        background = background.darker(1.6f);
    g.setColour(background);
    g.fillRoundedRectangle(card, 8.0f);
    g.setColour(juce::Colour(0x66ffffff));
    g.drawRoundedRectangle(card, 8.0f, 1.0f);

    g.setColour(juce::Colour(0xe6ffffff));
    g.setFont(uiFont(13.0f));
    // The text leaves 52 px at the right for the dismiss button, is at most 48 px tall, and may
    // wrap to three lines.
    g.drawFittedText(
        cardText,
        {12, 12, juce::jmax(0, getWidth() - 52), juce::jmin(juce::jmax(0, getHeight() - 24), 48)},
        juce::Justification::centredLeft, 3);
}

void Reminder::resized()
{
    const juce::Rectangle<int> inner{10, 10, juce::jmax(0, getWidth() - 20),
                                     juce::jmax(0, getHeight() - 20)};
    auto rest = inner;
    // A top strip of up to 24 px holds the dismiss button at its right, at most 28 px wide. The
    // rest of the top is left to the painted text.
    auto topStrip = rest.removeFromTop(juce::jmin(inner.getHeight(), 24));
    dismissButton.setBounds(topStrip.removeFromRight(juce::jmin(inner.getWidth(), 28)));

    // The bottom 28 px hold the three answer buttons. Support gets 43% of the inner width, not-now
    // 40% of what remains, and never the rest: with a 418 px card the inner width is 398, which
    // gives 171, 90 and 137 px.
    auto bottom = rest.removeFromBottom(juce::jmin(28, rest.getHeight()));
    supportButton.setBounds(insetSideways(bottom.removeFromLeft(inner.getWidth() * 43 / 100)));
    notNowButton.setBounds(insetSideways(bottom.removeFromLeft(bottom.getWidth() * 40 / 100)));
    neverButton.setBounds(insetSideways(bottom));
}

} // namespace novarilumex::release
