// morvik_snapshots: pictures of the editor for people to look at without a host.
// Builds the processor and its editor as a host does, then writes PNG files of the
// whole window at scale 1 and 2, and at scale 1 with each overlay panel open.

#include "MorVikAudioProcessor.h"
#include "editor/MorVikAudioProcessorEditor.h"
#include "editor/window/FindById.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>

namespace
{

bool writePicture(juce::Component& window, const juce::File& file)
{
    const auto image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out))
    {
        std::fprintf(stderr, "Could not write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
    std::printf("%s\n", file.getFullPathName().toRawUTF8());
    return true;
}

// The window as it opens at a UI scale.
bool writeWindow(float scale, const juce::File& file)
{
    MorVikAudioProcessor processor;
    processor.setUiScale(scale);
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    return writePicture(*editor, file);
}

struct PanelView
{
    const char* name;
    const char* opener; // the page button that opens it
    const char* panel;
};

// The window at scale 1 with one overlay panel open, once the editor has that panel.
bool writePanel(const PanelView& view, const juce::File& folder)
{
    MorVikAudioProcessor processor;
    processor.setUiScale(1.0f);
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto* opener = dynamic_cast<juce::Button*>(findById(*editor, view.opener));
    auto* panel = findById(*editor, view.panel);
    if (opener == nullptr || panel == nullptr || !opener->onClick)
    {
        std::printf("(no %s panel yet)\n", view.name);
        return true;
    }
    opener->onClick();
    return writePicture(*editor, folder.getChildFile(juce::String("editor-") + view.name + ".png"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: morvik_snapshots <folder>\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "Could not create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    bool ok = writeWindow(1.0f, folder.getChildFile("editor-scale1.png"));
    ok = writeWindow(2.0f, folder.getChildFile("editor-scale2.png")) && ok;
    for (const auto& view :
         {PanelView{"help", "help.open", "help"}, PanelView{"browser", "preset", "browser"},
          PanelView{"advanced", "advanced.open", "advanced"}})
        ok = writePanel(view, folder) && ok;
    return ok ? 0 : 1;
}
