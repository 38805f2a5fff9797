/*
 * Formats the product's fixed texts: a format name for a wrapper type, the About summary, the
 * support-report template, and percent-encoding for mail links. productSummary and supportReport
 * both call formatName, so the two texts name the format identically.
 */
#include "ProductTexts.h"

#include "Product.h"

namespace novarilumex::release
{

juce::String formatName(juce::AudioProcessor::WrapperType wrapper)
{
    // Only the VST3 and Audio Unit wrappers have names here. Standalone and every other wrapper
    // type fall to the default.
    switch (wrapper)
    {
    case juce::AudioProcessor::wrapperType_VST3:
        return "VST3";
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return "AUv2";
    default:
        return "Format unavailable";
    }
}

juce::String productSummary(juce::AudioProcessor::WrapperType wrapper)
{
    // Fields on the same line are separated by a bar with two spaces on each side.
    const juce::String separator = "  |  ";
    return juce::String(productName) + " " + productVersion + separator + formatName(wrapper) +
           separator + productArchitecture + "\n" + productTagline + "\n" + makerName + separator +
           makerMotto;
}

juce::String supportReport(juce::AudioProcessor::WrapperType wrapper)
{
    const juce::StringArray lines{
        juce::String("Plugin: ") + productName,
        juce::String("Version/build: ") + productVersion,
        "Operating system: " + juce::SystemStats::getOperatingSystemName(),
        juce::String("Architecture: ") + productArchitecture,
        "Plugin format: " + formatName(wrapper),
        "Host and version: [fill in]",
        "Type: [Feedback / Bug report]",
        "",
        "Message:",
        "",
        "Steps to reproduce (optional):",
        "Expected behaviour:",
        "Actual behaviour:",
    };
    juce::String report;
    // operator<< appends each line and then CR LF, so each empty entry becomes a blank line in the
    // report.
    for (const auto& line : lines)
        report << line << "\r\n";
    return report;
}

juce::String percentEncode(const juce::String& text)
{
    static constexpr const char* hexDigits = "0123456789ABCDEF";
    const std::string bytes = text.toStdString();
    std::string encoded;
    // In the worst case every byte becomes three characters, so one reservation covers the whole
    // result.
    encoded.reserve(bytes.size() * 3);
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved)
        {
            encoded += c;
            continue;
        }
        encoded += '%';
        // The high nibble comes first, then the low one. A space (0x20) becomes "%20" and a line
        // feed (0x0A) becomes "%0A".
        encoded += hexDigits[byte >> 4];
        encoded += hexDigits[byte & 0x0f];
    }
    return juce::String(encoded);
}

} // namespace novarilumex::release
