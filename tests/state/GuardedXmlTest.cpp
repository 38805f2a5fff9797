/*
 * Tests treeFromXmlText, which turns XML text into a ValueTree only after hasPlainXmlShape finds a
 * plain shape, and treeFromGuardedXml, which converts an element that is already parsed. The
 * limits checked are sixteen levels of nesting, 4096 elements, 256 attributes per element, no
 * DOCTYPE, comment, CDATA or processing instruction, only checkable character references, and no
 * base64: attributes. Each refusal shows up as an invalid tree.
 */
#include "GuardedXml.h"
#include "StateTrees.h"
#include "XmlShape.h"

#include <gtest/gtest.h>

#include <pthread.h>

using namespace morvik;
using namespace morvik::testing;

namespace
{

bool accepted(const juce::String& text)
{
    return treeFromXmlText(text).isValid();
}

// Runs `work` on a thread with a 1 MiB stack, the smallest a host is likely to give.
void onSmallStack(void (*work)())
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1 << 20);
    pthread_t thread;
    // The captureless lambda converts to the plain function pointer that pthread_create needs. The
    // work function travels through the void* argument and is cast back inside the lambda.
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* w) -> void*
                  {
                      reinterpret_cast<void (*)()>(w)();
                      return nullptr;
                  },
                  reinterpret_cast<void*>(work)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace

TEST(GuardedXml, ReadsWhatJuceWritesAsJuceWould)
{
    const auto tree = soundLikeTree();
    const auto read = treeFromXmlText(tree.createXml()->toString());
    ASSERT_TRUE(read.isValid());
    EXPECT_TRUE(read.isEquivalentTo(throughJuceXml(tree)));
    EXPECT_EQ(read.getChildWithName("StagePlan").getNumChildren(), 8);
    EXPECT_EQ(read["presetName"].toString(), tree["presetName"].toString());
}

TEST(GuardedXml, RefusesEveryMarkupDeclaration)
{
    // Each entity repeats the one before it ten times, so a expands to 10 characters and h to
    // 10^8, and the root uses h twice.
    const char* bomb = "<?xml version=\"1.0\"?><!DOCTYPE b [<!ENTITY a \"aaaaaaaaaa\">"
                       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                       "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                       "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                       "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                       "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
                       "<MORVIK x=\"&h;\">&h;</MORVIK>";
    // Apart from the entity expansion, a comment, a CDATA section and a bare DOCTYPE with no
    // internal subset are each refused.
    for (const char* text : {bomb, "<MORVIK><!-- note --></MORVIK>",
                             "<MORVIK><![CDATA[<a>]]></MORVIK>", "<!DOCTYPE MORVIK><MORVIK/>"})
        EXPECT_FALSE(accepted(text)) << text;
}

TEST(GuardedXml, RefusesReferencesItCannotCheck)
{
    struct Case
    {
        const char* text;
        bool accepted;
    };
    // Named references pass in either case (&LT; is accepted). Numeric ones must be all digits,
    // above zero and at most 1114111, since 1114112 is one past the last Unicode code point. A
    // bare or unfinished ampersand is refused.
    const Case cases[] = {
        {"<a x=\"&amp;&LT;&quot;&apos;&gt;\">&amp;</a>", true},
        {"<a x=\"&#233;&#x1F3B8;\"/>", true},
        {"<a>&unknown;</a>", false},
        {"<a>&<a><a><a>;</a>", false},
        {"<a x=\"&#x\"/>", false},
        {"<a x=\"&#0;\"/>", false},
        {"<a x=\"&#1114112;\"/>", false},
        {"<a x=\"&#12a;\"/>", false},
        {"<a x=\"& \"/>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accepted(c.text), c.accepted) << c.text;
    // Both references are replaced by the characters they stand for, and the expected value is
    // written here as UTF-8 bytes.
    EXPECT_EQ(treeFromXmlText("<a x=\"&#233;&lt;\"/>")["x"].toString(),
              juce::String::fromUTF8("\xc3\xa9<"));
}

// JUCE's decoder reads an overlong '"' as a quote; a byte-wise check would not.
TEST(GuardedXml, RefusesOverlongMarkupCharacters)
{
    // If the two bytes were taken as a closing quote, the > would end the tag and forty unclosed
    // elements would follow, well past the depth limit.
    const std::string hidden = "<a x=\"\xc0\xa2>" + repeated("<a>", 40) + "\"/>";
    EXPECT_FALSE(hasPlainXmlShape(juce::String(juce::CharPointer_UTF8(hidden.c_str()))));
}

TEST(GuardedXml, RefusesNestingDeeperThanSixteen)
{
    EXPECT_TRUE(accepted(nested(16)));
    EXPECT_FALSE(accepted(nested(17)));
    // Depth means the deepest path, not a total: two 15-level branches under one root reach 16.
    EXPECT_TRUE(accepted("<a>" + nested(15) + nested(15) + "</a>"));
}

// The shape check alone, before the parser or the conversion could refuse.
TEST(GuardedXml, ShapeCheckCountsDepthAndElements)
{
    EXPECT_TRUE(hasPlainXmlShape(nested(16)));
    EXPECT_FALSE(hasPlainXmlShape(nested(17)));
    // One root and 4096 children make 4097 elements, one more than the 4096 that a root with 4095
    // children reaches exactly.
    EXPECT_FALSE(hasPlainXmlShape("<a>" + repeated("<b/>", 4096) + "</a>"));
    EXPECT_FALSE(hasPlainXmlShape("<a><!-- c --></a>"));
}

TEST(GuardedXml, DeeplyNestedFileDoesNotExhaustASmallStack)
{
    onSmallStack(
        []
        {
            // Both forms of a 20000-level document must be refused within the 1 MiB stack the
            // thread was given.
            EXPECT_FALSE(accepted(nested(20000, false)));
            EXPECT_FALSE(accepted(nested(20000, true)));
        });
}

TEST(GuardedXml, QuotedMarkupDoesNotChangeTheStructure)
{
    // Quotes of either kind hide markup from the structure count: the > and < inside values end no
    // tag and open no child.
    const auto tree = treeFromXmlText("<a x='/>' y=\"<b><b>\"><c/></a>");
    ASSERT_TRUE(tree.isValid());
    EXPECT_EQ(tree["x"].toString(), "/>");
    EXPECT_EQ(tree["y"].toString(), "<b><b>");
    EXPECT_EQ(tree.getNumChildren(), 1);
}

TEST(GuardedXml, CopiesAttributesAsTextAndRefusesBase64Names)
{
    const auto tree = treeFromXmlText("<a n=\"7\" d=\"0.5\"/>");
    EXPECT_TRUE(tree["n"].isString());
    EXPECT_EQ(tree["n"].toString(), "7");
    // JUCE's ValueTree reading decodes attributes named with the base64: prefix into binary
    // blocks, so such names are refused, here with declared sizes far beyond the text. A name that
    // only contains the prefix further in, as xbase64:x does, passes.
    EXPECT_FALSE(accepted("<a base64:x=\"99999999.A\"/>"));
    EXPECT_FALSE(accepted("<a><b base64:blob=\"2000000000.\"/></a>"));
    EXPECT_TRUE(accepted("<a xbase64:x=\"1\"/>"));
}

TEST(GuardedXml, RefusesMalformedShapes)
{
    for (const char* text :
         {"", "   ", "text", "<a", "<a>", "<a x=1/>", "<a x=\"1/>", "<a x=\"1\"y=\"2\"", "< a/>",
          "<a\xc3\xa9/>", "<a><?pi?></a>", "<a x=\"1\" x=\"2\"/>", "<a></>", "<ax=\"1\"/>"})
        EXPECT_FALSE(accepted(juce::String::fromUTF8(text))) << text;
    // No space is needed between attributes, anything after the root element is ignored, and text
    // content is dropped while child elements are kept.
    for (const char* text :
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", "<a x=\"1\"y=\"2\"/>",
          "<a/>trailing text is ignored", "<a>text <b/> is dropped</a>"})
        EXPECT_TRUE(accepted(text)) << text;
    EXPECT_EQ(treeFromXmlText("<a>text <b/> is dropped</a>").getNumChildren(), 1);
}

TEST(GuardedXml, RefusesTooManyElementsOrAttributes)
{
    auto attributes = [](int count)
    {
        juce::String text("<a");
        for (int i = 0; i < count; ++i)
            text << " k" << i << "=\"\"";
        return text + "/>";
    };
    EXPECT_TRUE(accepted(attributes(256)));
    EXPECT_FALSE(accepted(attributes(257)));
    EXPECT_TRUE(accepted("<a>" + repeated("<b/>", 4095) + "</a>"));
    EXPECT_FALSE(accepted("<a>" + repeated("<b/>", 4096) + "</a>"));
}

TEST(GuardedXml, ConversionAloneRefusesTreesBeyondTheLimits)
{
    juce::XmlElement root("a");
    auto* leaf = &root;
    // A root plus 16 nested children make 17 levels, one past the limit, so the conversion checks
    // depth itself for elements that never went through the shape check.
    for (int i = 1; i < 17; ++i)
        leaf = leaf->createNewChildElement("a");
    EXPECT_FALSE(treeFromGuardedXml(root).isValid());

    juce::XmlElement withBase64("a");
    withBase64.setAttribute("base64:x", "4.ABCDEF");
    EXPECT_FALSE(treeFromGuardedXml(withBase64).isValid());
}
