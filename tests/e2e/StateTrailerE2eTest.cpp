// The bytes a song hands back reach the VST3 wrapper first. It looks for its private-data
// trailer at their end (a zero field, the private data, its 64-bit size, the text
// "JUCEPrivateData"), so damaged or made-up trailers go in here exactly as a host hands them
// over: the host has to keep running, refused bytes leave the sound as it was, and valid
// bytes apply.

#include "E2eSupport.h"
#include "ParameterSpecs.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{

using morvik::host::componentStateIn;
using morvik::host::hostBlockFor;

// The text every trailer ends with; privateDataWithBypass also uses it as the name of its tree.
constexpr char identifier[] = "JUCEPrivateData";
// sizeof also counts the terminating null, which the trailer does not carry, so 16 - 1 = 15 bytes
// are written and matched.
constexpr std::size_t identifierBytes = sizeof(identifier) - 1;
// The zero field, the size field and the text around the private data.
constexpr std::uint64_t trailerFrame = identifierBytes + 2 * sizeof(std::uint64_t);

// Joins the parts in order. An empty part adds nothing, which is how the default empty private
// data of trailerWithSize drops out.
juce::MemoryBlock bytesOf(std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock bytes;
    for (const auto& part : parts)
        bytes.append(part.getData(), part.getSize());
    return bytes;
}

// Writes the 64-bit field least significant byte first on any machine, the order splitSaved reads
// back with littleEndianInt64.
juce::MemoryBlock field(std::uint64_t value)
{
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian(value);
    return {&littleEndian, sizeof(littleEndian)};
}

// A block of count bytes; the second argument has MemoryBlock clear the memory it allocates.
juce::MemoryBlock zeros(std::size_t count)
{
    return juce::MemoryBlock(count, true);
}

// The identifier without its null, the closing bytes of every trailer.
juce::MemoryBlock identifierText()
{
    return {identifier, identifierBytes};
}

// Builds a trailer whose size field need not match the private data, so cases can claim sizes the
// bytes do not hold. With the default empty private data the result is 8 + 8 + 15 = 31 bytes,
// exactly trailerFrame.
juce::MemoryBlock trailerWithSize(std::uint64_t size, const juce::MemoryBlock& privateData = {})
{
    return bytesOf({field(0), privateData, field(size), identifierText()});
}

// A well-formed trailer: the size field equals the private data's length.
juce::MemoryBlock trailer(const juce::MemoryBlock& privateData)
{
    return trailerWithSize(privateData.getSize(), privateData);
}

// The wrapper's private data as it writes it: a tree holding the bypass switch.
juce::MemoryBlock privateDataWithBypass(bool bypassed)
{
    // Written in ValueTree's binary stream format, the same format the counts test later damages
    // on purpose.
    juce::ValueTree tree(identifier);
    tree.setProperty("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    return out.getMemoryBlock();
}

// What the wrapper saved, split into the plug-in's own bytes and the private data.
struct SavedParts
{
    juce::MemoryBlock sound;
    juce::MemoryBlock privateData;
};

// Reads the trailer from the end: the last 15 bytes must be the identifier, the 8 bytes before
// them give the private size, and the sound is what remains once the 31 frame bytes and the
// private data are taken off.
SavedParts splitSaved(const juce::MemoryBlock& component)
{
    const auto* bytes = static_cast<const char*>(component.getData());
    const auto size = component.getSize();
    EXPECT_GE(size, trailerFrame);
    EXPECT_EQ(juce::String(bytes + size - identifierBytes, identifierBytes), identifier);
    // The size field sits just before the identifier.
    const auto privateBytes = static_cast<std::size_t>(
        juce::ByteOrder::littleEndianInt64(bytes + size - identifierBytes - 8));
    // Example: 100 bytes of sound with 20 of private data make 151 bytes, and 151 - 31 - 20 leaves
    // the 100 bytes of sound.
    const auto soundBytes = size - trailerFrame - privateBytes;
    // The private data begins after the 8-byte zero field that follows the sound, here at byte
    // 108.
    return {juce::MemoryBlock(bytes, soundBytes),
            juce::MemoryBlock(bytes + soundBytes + 8, privateBytes)};
}

// The plug-in's full saved block goes through componentStateIn, and splitSaved expects the bytes
// that come back to end with the trailer.
juce::MemoryBlock savedComponent(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation(block);
    return componentStateIn(block);
}

// Only the plug-in's own bytes, so comparisons leave out the wrapper's private data, such as the
// bypass.
juce::MemoryBlock soundOf(juce::AudioPluginInstance& plugin)
{
    return splitSaved(savedComponent(plugin)).sound;
}

// The mirror of savedComponent: component bytes go through hostBlockFor before
// setStateInformation, the way a host restoring a song hands them over.
void handOver(juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component)
{
    const auto block = hostBlockFor(component);
    plugin.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// Reads the normalised bypass value as a switch, on above 0.5. If there is no bypass parameter, it
// records a failure and returns false.
bool hostBypass(juce::AudioPluginInstance& plugin)
{
    auto* bypass = plugin.getBypassParameter();
    EXPECT_NE(bypass, nullptr);
    return bypass != nullptr && bypass->getValue() > 0.5f;
}

// applied means the case's sound replaced the changed one. unchanged means the plug-in's saved
// state stayed byte for byte as it was.
enum class Outcome
{
    applied,
    unchanged
};

struct TrailerCase
{
    const char* name;
    juce::MemoryBlock bytes;
    Outcome outcome;
};

// A plug-in whose sound differs from the default one, which the cases carry.
class StateTrailerE2e : public ::testing::Test
{
protected:
    // other holds the default plug-in's sound and private data, which every valid case carries.
    // target gets five parameters moved off their defaults, and its saved state and values are
    // kept as changed and changedValues. The last check makes sure the two sounds differ, because
    // otherwise applied and unchanged could not be told apart.
    void SetUp() override
    {
        auto fresh = loadMorvik();
        ASSERT_NE(fresh, nullptr);
        other = splitSaved(savedComponent(*fresh));

        target = loadMorvik();
        ASSERT_NE(target, nullptr);
        for (const auto& [id, text] : {std::pair{"mix", "60"},
                                       {"feedback", "55"},
                                       {"sync", "0"},
                                       {"time_free_ms", "777"},
                                       {"behavior", "DRIFT"}})
            ASSERT_TRUE(morvik::host::setParameterText(*target, id, text)) << id;
        // deliverParameters is called before each snapshot here and in expectOutcome, so every
        // comparison is taken at the same point.
        deliverParameters(*target);
        changed = savedComponent(*target);
        changedValues = parameterValues(*target);
        ASSERT_NE(splitSaved(changed).sound, other.sound);
    }

    // Puts target back into the changed, unbypassed state before each case, so no case's result
    // can carry into the next.
    void restoreChanged()
    {
        handOver(*target, changed);
        deliverParameters(*target);
        ASSERT_EQ(parameterValues(*target), changedValues);
        ASSERT_FALSE(hostBypass(*target));
    }

    // For applied, the sound must equal other's and the values must have left changedValues. For
    // unchanged, the whole saved component, private data included, must equal changed and the
    // values must stay as they were.
    void expectOutcome(Outcome outcome, const char* name)
    {
        deliverParameters(*target);
        if (outcome == Outcome::applied)
        {
            EXPECT_EQ(soundOf(*target), other.sound) << name;
            EXPECT_NE(parameterValues(*target), changedValues) << name;
        }
        else
        {
            EXPECT_EQ(savedComponent(*target), changed) << name;
            EXPECT_EQ(parameterValues(*target), changedValues) << name;
        }
    }

    SavedParts other;
    std::unique_ptr<juce::AudioPluginInstance> target;
    juce::MemoryBlock changed;
    std::vector<float> changedValues;
};

TEST_F(StateTrailerE2e, TrailerSizesThatDoNotFitAreIgnoredAndValidOnesApply)
{
    const auto& sound = other.sound;
    // The default sound followed by its own well-formed trailer; several cases below alter it.
    const auto withOwnTrailer = bytesOf({sound, trailer(other.privateData)});
    // Everything before the size field counts as private data: nothing is left for the
    // plug-in. One more byte does not fit, so the bytes go to the plug-in whole.
    const std::uint64_t fittingSize = withOwnTrailer.getSize() - trailerFrame;
    // Copies withOwnTrailer and overwrites only its size field, which starts 15 + 8 bytes before
    // the end. For a 151-byte input, fittingSize is 120, and the claimed private data then spans
    // bytes 8 to 127, right after the zero field, leaving no sound.
    const auto fitting = [&](std::uint64_t size)
    {
        auto bytes = withOwnTrailer;
        const auto sizeField = field(size);
        bytes.copyFrom(sizeField.getData(),
                       static_cast<int>(bytes.getSize() - identifierBytes - sizeField.getSize()),
                       sizeField.getSize());
        return bytes;
    };
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();

    // Only the case that claims every byte is expected to leave the state alone. Every size too
    // large to fit, including 2^63 and 2^64 - 1, where subtracting from a byte count would wrap in
    // 64 bits, is expected to hand the bytes over whole so that the sound applies.
    const TrailerCase cases[] = {
        {"the reported damaged song: 4 bytes of private data said to be 1,000,000",
         bytesOf({sound, field(0), zeros(4), field(1000000), identifierText()}), Outcome::applied},
        {"the state as the wrapper saved it", withOwnTrailer, Outcome::applied},
        {"size 0", bytesOf({sound, trailerWithSize(0)}), Outcome::applied},
        {"size that takes every byte before it", fitting(fittingSize), Outcome::unchanged},
        {"size one byte too large", fitting(fittingSize + 1), Outcome::applied},
        {"size 2^63", bytesOf({sound, trailerWithSize(std::uint64_t{1} << 63)}), Outcome::applied},
        {"size 2^64 - 1", bytesOf({sound, trailerWithSize(most)}), Outcome::applied},
        {"size 2^64 - 1 behind the private data",
         bytesOf({sound, trailerWithSize(most, other.privateData)}), Outcome::applied},
    };
    for (const auto& c : cases)
    {
        restoreChanged();
        handOver(*target, c.bytes);
        expectOutcome(c.outcome, c.name);
    }
}

// With nothing but a trailer, or less, there is no sound to apply, so even the wrapper's own
// well-formed trailer must leave the changed state untouched.
TEST_F(StateTrailerE2e, TrailersWithoutASoundLeaveTheSoundAlone)
{
    // The first two cases are shorter than trailerFrame (15 and 23 bytes). The rest are full
    // trailers with sizes from 0 to 2^64 - 1, fitting or not.
    const TrailerCase cases[] = {
        {"the identifier with nothing before it", identifierText(), Outcome::unchanged},
        {"a size field with nothing before it", bytesOf({field(0), identifierText()}),
         Outcome::unchanged},
        {"only the trailer, as the wrapper writes it", trailer(other.privateData),
         Outcome::unchanged},
        {"only the trailer, with no private data", trailerWithSize(0), Outcome::unchanged},
        {"only a trailer whose size does not fit", trailerWithSize(1000), Outcome::unchanged},
        {"only a trailer of size 2^64 - 1",
         trailerWithSize(std::numeric_limits<std::uint64_t>::max()), Outcome::unchanged},
    };
    for (const auto& c : cases)
    {
        restoreChanged();
        handOver(*target, c.bytes);
        expectOutcome(c.outcome, c.name);
    }
}

// The bypass lives only in the private data. A valid trailer with true turns the host's bypass on,
// and a second one with false turns it off again, so the flag follows each valid trailer both
// ways.
TEST_F(StateTrailerE2e, TheBypassInAValidTrailerApplies)
{
    restoreChanged();
    handOver(*target, bytesOf({other.sound, trailer(privateDataWithBypass(true))}));
    expectOutcome(Outcome::applied, "bypassed");
    EXPECT_TRUE(hostBypass(*target));

    handOver(*target, bytesOf({other.sound, trailer(privateDataWithBypass(false))}));
    // Delivered before the bypass is read, as expectOutcome does in the first half.
    deliverParameters(*target);
    EXPECT_FALSE(hostBypass(*target));
}

// Private data whose counts and sizes run far past its bytes: JUCE's tree reader would
// loop, allocate or nest by those counts. The sound still applies; the bypass stays off.
TEST_F(StateTrailerE2e, PrivateDataWithCountsBeyondItsBytesIsIgnored)
{
    // Strings keep their terminating null, as the tree stream stores them.
    const auto text = [](const char* s) { return juce::MemoryBlock(s, std::strlen(s) + 1); };
    // Counts and sizes use the stream's compressed integer form, the form the tree reader takes
    // them in.
    const auto count = [](juce::int32 value)
    {
        juce::MemoryOutputStream out;
        out.writeCompressedInt(value);
        return out.getMemoryBlock();
    };
    const auto byte = [](int value)
    {
        const auto b = static_cast<char>(value);
        return juce::MemoryBlock(&b, 1);
    };
    // 2^31 - 1, the largest count a positive int32 can claim.
    constexpr auto huge = std::numeric_limits<juce::int32>::max();
    // One property "Bypass" whose value claims `huge` bytes of the given kind.
    const auto bypassValue = [&](int kind) {
        // The root's name, one property named Bypass, a size of huge, then a single kind byte and
        // nothing after it.
        return bytesOf({text(identifier), count(1), text("Bypass"), count(huge), byte(kind)});
    };

    // Each level declares no properties and one child named c, whose own counts make up the next
    // level. The bytes stop after the last name, so the deepest child is cut short.
    const auto nested = [&](int depth)
    {
        juce::MemoryOutputStream bytes;
        bytes << text(identifier);
        const auto level = bytesOf({count(0), count(1), text("c")});
        for (int i = 0; i < depth; ++i)
            bytes << level;
        return bytes.getMemoryBlock();
    };

    // In the array case the value's size is only 2, while the item count after it claims 2^31 - 1.
    // The true-value case claims 5 bytes, filled by its kind byte and four zeros.
    const TrailerCase cases[] = {
        {"2^31 - 1 properties", bytesOf({text(identifier), count(huge)}), Outcome::applied},
        {"2^31 - 1 children", bytesOf({text(identifier), count(0), count(huge)}), Outcome::applied},
        {"a binary value of 2^31 - 1 bytes", bypassValue(8), Outcome::applied},
        {"an array of 2^31 - 1 items",
         bytesOf({text(identifier), count(1), text("Bypass"), count(2), byte(7), count(huge)}),
         Outcome::applied},
        {"a string of 2^31 - 1 bytes", bypassValue(5), Outcome::applied},
        {"a true value with extra bytes",
         bytesOf({text(identifier), count(1), text("Bypass"), count(5), byte(2), zeros(4)}),
         Outcome::applied},
        {"children nested 200,000 deep", nested(200000), Outcome::applied},
    };
    for (const auto& c : cases)
    {
        restoreChanged();
        // Each damaged tree sits behind the default sound in a well-formed trailer, so the private
        // data is the only thing that differs from a valid state: the sound must apply while the
        // bypass stays off.
        handOver(*target, bytesOf({other.sound, trailer(c.bytes)}));
        expectOutcome(c.outcome, c.name);
        EXPECT_FALSE(hostBypass(*target)) << c.name;
    }
}

} // namespace
