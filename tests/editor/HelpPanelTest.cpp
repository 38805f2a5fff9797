/*
 * Tests the help overlay. Its static text helpers name time divisions and build a preset's
 * settings line. The rest covers its child components and their identifiers, tab switching with
 * clamping, the text each tab writes, arrow-key movement between tabs, the layout inside the card
 * area, and the painted dim over the page. The fixture puts a recording Outside in place through
 * ScopedOutside before the panel is built, so the site link's address lands in `opened` and can be
 * checked.
 */
#include "editor/help/HelpPanel.h"

#include <gtest/gtest.h>

namespace
{

using novarilumex::release::Outside;
using novarilumex::release::ScopedOutside;

class HelpPanelTest : public ::testing::Test
{
protected:
    juce::StringArray opened;
    // Declared before the panel, so it is constructed before it and destroyed after it. The panel
    // lives its whole life with the recorder in place.
    ScopedOutside scope{recorder()};
    HelpPanel panel;

    // Gives the panel a full 1280 x 720 page; the layout figures below are for that size.
    void SetUp() override { panel.setBounds(0, 0, 1280, 720); }

    Outside recorder()
    {
        Outside fake;
        // Records each address it is asked to open and reports success.
        fake.openLink = [this](const juce::String& address)
        {
            opened.add(address);
            return true;
        };
        // Copying is accepted and ignored.
        fake.copyText = [](const juce::String&) {};
        return fake;
    }

    bool press(int keyCode, int modifiers = 0)
    {
        // Passes the current tab's button as the key's origin, as if the focused tab had received
        // the key.
        return panel.keyPressed(juce::KeyPress(keyCode, juce::ModifierKeys(modifiers), 0),
                                &panel.tabs[static_cast<size_t>(panel.currentTab)]);
    }

    juce::String text() const { return panel.body.getText(); }
};

} // namespace

// Values truncate toward zero, so 10.9 names the same division as 10, and -0.5 becomes 0. From 20
// upward, at -1 or below, and for NaN or infinity, the name is empty.
TEST(HelpPanelTextTest, TimeDivisionNamesTruncateTowardZero)
{
    const std::pair<float, const char*> table[] = {
        {0.0f, "1/64"},
        {10.0f, "1/8D"},
        {10.9f, "1/8D"},
        {19.0f, "2BAR"},
        {19.7f, "2BAR"},
        {20.0f, ""},
        {25.0f, ""},
        {-0.5f, "1/64"},
        {-1.0f, ""},
        {std::numeric_limits<float>::quiet_NaN(), ""},
        {std::numeric_limits<float>::infinity(), ""},
    };
    for (const auto& [value, name] : table)
        EXPECT_EQ(HelpPanel::timeDivisionName(value), name) << value;
}

TEST(HelpPanelTextTest, FeaturedPresetLineReadsTheTable)
{
    // Fractions print as percentages, and 0.125 below shows that a needed decimal is kept as
    // 12.5%.
    EXPECT_EQ(HelpPanel::presetSettingsLine(morvik::factoryPresets[0]),
              "TIME 1/8D   FEEDBACK 32%   EVOLVE 28%   MIX 24%");
    auto preset = morvik::factoryPresets[0];
    preset.values[morvik::paramTimeDivision] = 19.7f;
    preset.values[morvik::paramFeedback] = 0.125f;
    EXPECT_EQ(HelpPanel::presetSettingsLine(preset),
              "TIME 2BAR   FEEDBACK 12.5%   EVOLVE 28%   MIX 24%");
    preset.values[morvik::paramTimeDivision] = 20.0f;
    // An empty division name leaves "TIME " followed by the three-space separator, hence four
    // spaces before FEEDBACK.
    EXPECT_TRUE(HelpPanel::presetSettingsLine(preset).startsWith("TIME    FEEDBACK"));
}

TEST_F(HelpPanelTest, BuildsItsPartsWithTheirIdentifiers)
{
    EXPECT_EQ(panel.getComponentID(), "help");
    EXPECT_EQ(panel.panelArea, juce::Rectangle<int>(225, 42, 830, 636));
    const char* names[] = {"QUICK START", "CONTROLS", "PRESETS", "ABOUT"};
    for (int i = 0; i < 4; ++i)
    {
        const auto& tab = panel.tabs[static_cast<size_t>(i)];
        EXPECT_EQ(tab.getComponentID(), "help.tab." + juce::String(i));
        EXPECT_EQ(tab.getButtonText(), names[i]);
        EXPECT_EQ(tab.getTitle(), names[i]);
        EXPECT_TRUE(tab.isVisible());
    }
    EXPECT_EQ(panel.body.getComponentID(), "help.body");
    EXPECT_TRUE(panel.body.isMultiLine());
    EXPECT_TRUE(panel.body.isReadOnly());
    EXPECT_FALSE(panel.body.isPopupMenuEnabled());
    // A zero alpha makes the body's background transparent over the card.
    EXPECT_EQ(panel.body.findColour(juce::TextEditor::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ(panel.body.findColour(juce::TextEditor::focusedOutlineColourId),
              juce::Colour(0xff414448));
    EXPECT_EQ(panel.siteLink.getButtonText(), novarilumex::release::siteName);
    EXPECT_NE(panel.textLogo, nullptr);
    EXPECT_NE(panel.iconLogo, nullptr);

    // Calling onClick directly must hand the recorder the site address exactly once.
    panel.siteLink.onClick();
    EXPECT_EQ(opened, juce::StringArray(novarilumex::release::siteAddress));
}

TEST_F(HelpPanelTest, ShowTabClampsAndSwapsTheAboutBlockForTheSiteLink)
{
    EXPECT_EQ(panel.currentTab, 0);
    // Each pair is the tab asked for and the tab shown. 7 clamps to 3, and -2 clamps to 0.
    const std::pair<int, int> table[] = {{7, 3}, {-2, 0}, {2, 2}, {3, 3}, {1, 1}};
    for (const auto& [asked, shown] : table)
    {
        panel.showTab(asked);
        EXPECT_EQ(panel.currentTab, shown);
        // Only ABOUT shows the about block, and it hides the site link there.
        EXPECT_EQ(panel.about.isVisible(), shown == 3);
        EXPECT_EQ(panel.siteLink.isVisible(), shown != 3);
        for (int i = 0; i < 4; ++i)
        {
            const auto& tab = panel.tabs[static_cast<size_t>(i)];
            EXPECT_EQ(tab.getToggleState(), i == shown);
            // Only the shown tab is toggled on and takes keyboard focus.
            EXPECT_EQ(tab.getWantsKeyboardFocus(), i == shown);
        }
        EXPECT_EQ(panel.body.getTitle(), panel.tabs[static_cast<size_t>(shown)].getButtonText());
        EXPECT_TRUE(panel.body.isReadOnly());
        // Every switch puts the caret and the scroll position back at the top, even after an
        // earlier tab.
        EXPECT_EQ(panel.body.getCaretPosition(), 0);
        // Scrolled to the top: the editor's viewport is its one child.
        const auto* view = dynamic_cast<juce::Viewport*>(panel.body.getChildComponent(0));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getViewPositionY(), 0);
    }
}

TEST_F(HelpPanelTest, EachTabWritesItsOwnText)
{
    EXPECT_TRUE(text().startsWith("Make every repeat matter.\nStart with the source."));
    EXPECT_TRUE(text().contains("\n1   SET TIME\nChoose a musical division"));
    EXPECT_TRUE(text().endsWith("Escape closes this panel.\n"));

    panel.showTab(1);
    EXPECT_TRUE(text().startsWith("TIME / FEEDBACK / TONE\nTIME sets the interval."));
    EXPECT_TRUE(text().endsWith("not the running audio tail.\n"));

    panel.showTab(2);
    EXPECT_TRUE(text().startsWith("Find a starting point\nBROWSE / LOAD / SAVE\n"));
    // `at` is the position of the previous featured block. Each block must appear strictly after
    // it, so the featured presets appear in table order.
    int at = 0;
    for (const int index : HelpPanel::featuredPresets)
    {
        const auto& preset = morvik::factoryPresets[static_cast<size_t>(index)];
        const auto block = HelpPanel::fromView(preset.name).toUpperCase() + "\n" +
                           HelpPanel::fromView(preset.description) + "\n" +
                           HelpPanel::presetSettingsLine(preset) + "\n\n";
        const int found = text().indexOf(at, block);
        EXPECT_GT(found, at) << preset.id.data();
        // If a block is missing, indexOf returns -1. jmax keeps `at` from moving backwards, so the
        // later checks still run.
        at = juce::jmax(at, found);
    }
    EXPECT_TRUE(text().contains("PSY LEAD DOTTED REPLY\n"));
    EXPECT_TRUE(text().contains("TIME 1/8D   FEEDBACK 32%   EVOLVE 28%   MIX 24%\n\n"));

    panel.showTab(3);
    EXPECT_TRUE(text().startsWith("DEVELOPER / ADDRESS\n"));
    EXPECT_TRUE(text().endsWith("\nBuilt with JUCE.\n"));

    // Rebuilt, not appended.
    panel.showTab(0);
    panel.showTab(0);
    // The first and last occurrence match only when the phrase appears once.
    EXPECT_EQ(text().indexOf("Make every repeat matter."),
              text().lastIndexOf("Make every repeat matter."));
}

TEST_F(HelpPanelTest, ArrowsHomeAndEndMoveBetweenTabs)
{
    // One key: its modifiers, whether the panel should report it as used, and the tab expected
    // afterwards.
    struct Step
    {
        int key;
        int modifiers;
        bool used;
        int tab;
    };
    // Applied in order from tab 0. Arrows wrap at both ends. Modified arrows or End, up, and
    // letters are not consumed and leave the tab alone.
    const Step steps[] = {
        {juce::KeyPress::leftKey, 0, true, 3},  // wraps from QUICK START to ABOUT
        {juce::KeyPress::rightKey, 0, true, 0}, // and back
        {juce::KeyPress::rightKey, 0, true, 1},
        {juce::KeyPress::endKey, 0, true, 3},
        {juce::KeyPress::homeKey, 0, true, 0},
        {juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, false, 0},
        {juce::KeyPress::leftKey, juce::ModifierKeys::ctrlModifier, false, 0},
        {juce::KeyPress::endKey, juce::ModifierKeys::altModifier, false, 0},
        {juce::KeyPress::upKey, 0, false, 0},
        {'a', 0, false, 0},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(press(step.key, step.modifiers), step.used) << step.key;
        EXPECT_EQ(panel.currentTab, step.tab) << step.key;
    }
}

TEST_F(HelpPanelTest, LayoutFollowsTheCard)
{
    // Four equal 194-wide tabs from x 251, which is 26 in from the card's left edge at 225. The
    // last ends at 1027.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel.tabs[static_cast<size_t>(i)].getBounds(),
                  juce::Rectangle<int>(251 + 194 * i, 64, 194, 30));
    EXPECT_EQ(panel.body.getBounds(), juce::Rectangle<int>(251, 108, 778, 498));
    EXPECT_EQ(panel.closeButton.getBounds(), juce::Rectangle<int>(939, 630, 92, 30));
    EXPECT_EQ(panel.siteLink.getBounds(), juce::Rectangle<int>(795, 630, 132, 30));

    panel.showTab(3);
    // On ABOUT the 132-high block sits above the body. The body's top moves to 296 while its
    // bottom stays at 606.
    EXPECT_EQ(panel.about.getBounds(), juce::Rectangle<int>(251, 164, 778, 132));
    EXPECT_EQ(panel.body.getBounds(), juce::Rectangle<int>(251, 296, 778, 310));

    // A card too small for the fixed rows gives nothing a negative size.
    panel.panelArea = {0, 0, 60, 80};
    panel.resized();
    // A 60-wide card leaves 60 - 52 = 8 pixels inside, 2 per tab. The tabs keep their 30-pixel
    // height.
    EXPECT_EQ(panel.tabs[0].getBounds(), juce::Rectangle<int>(26, 22, 2, 30));
    // With no height left, the about block and the body shrink to zero height rather than a
    // negative one.
    EXPECT_EQ(panel.about.getBounds(), juce::Rectangle<int>(26, 58, 8, 0));
    EXPECT_EQ(panel.body.getBounds(), juce::Rectangle<int>(26, 58, 8, 0));
}

TEST_F(HelpPanelTest, PaintsTheDimmedPageAndSavesEachTab)
{
    const auto folder = juce::File(MORVIK_SNAPSHOT_DIR);
    folder.createDirectory();
    for (int tab = 0; tab < 4; ++tab)
    {
        panel.showTab(tab);
        juce::Image image(juce::Image::ARGB, 1280, 720, true);
        {
            juce::Graphics g(image);
            // A white background makes the dim measurable in the pixels behind the card.
            g.fillAll(juce::Colours::white);
            panel.paintEntireComponent(g, true);
        }
        // The page behind is dimmed by 0xd108090a: white shows through at 0x2e / 0xff.
        const auto dimmed = image.getPixelAt(20, 20);
        // 0x08 * 0xd1 / 255 is 6 in integer maths, and adding 0x2e gives 52. Blue works the same
        // way: 8 + 46 = 54. The tolerance of 2 covers rounding.
        EXPECT_NEAR(dimmed.getRed(), 0x08 * 0xd1 / 255 + 0x2e, 2);
        EXPECT_NEAR(dimmed.getBlue(), 0x0a * 0xd1 / 255 + 0x2e, 2);
        juce::FileOutputStream out(folder.getChildFile("help-tab-" + juce::String(tab) + ".png"));
        // If the folder cannot be written, the picture is skipped and the test does not fail.
        if (out.openedOk())
        {
            // Rewinding and truncating drops an older, longer file's bytes, because the stream
            // opens at the end of an existing file.
            out.setPosition(0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
    }
}
