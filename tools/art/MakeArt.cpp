// Writes the editor's artwork (tools/art/ArtDrawing.h) into a folder as the PNG and
// SVG files the plug-in embeds.
//
//   morvik_make_art <output folder>

#include "ArtDrawing.h"

#include <iostream>

namespace
{

bool writePng(const juce::Image& image, const juce::File& file)
{
    // Deleted first because a JUCE FileOutputStream on an existing file writes from its end, which
    // would append to the old image.
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, out);
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 for wrong usage and 1 when the folder or any file cannot be written.
    if (argc != 2)
    {
        std::cerr << "usage: morvik_make_art <output folder>\n";
        return 2;
    }
    // Relative arguments resolve against the working directory, and absolute paths are used as
    // given; createDirectory also succeeds when the folder already exists.
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // Each write comes before `&& ok`, so one failure does not short-circuit the remaining files;
    // every file is attempted.
    bool ok = writePng(knobStrip(), folder.getChildFile("big_knob.png"));
    ok = writePng(faderStrip(522, 102, 150, true), folder.getChildFile("fader_horizontal.png")) &&
         ok;
    ok = writePng(faderStrip(72, 387, 150, false), folder.getChildFile("fader_vertical.png")) && ok;
    ok = writePng(switchLight(true), folder.getChildFile("Switch-on.png")) && ok;
    ok = writePng(switchLight(false), folder.getChildFile("Switch-off.png")) && ok;
    ok = writePng(scaleRing(), folder.getChildFile("big_knob_scale_white.png")) && ok;
    ok = folder.getChildFile("Logo_WhiteOrange_TEXT.svg")
             .replaceWithText(wordMarkSvg, false, false, "\n") &&
         ok;
    ok = folder.getChildFile("Logo_ONLY_WhiteOrange.svg")
             .replaceWithText(emblemSvg, false, false, "\n") &&
         ok;
    if (!ok)
    {
        std::cerr << "could not write the art into " << folder.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "Wrote the art into " << folder.getFullPathName() << "\n";
    return 0;
}
