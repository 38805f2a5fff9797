#include "PageTestSupport.h"

#include <gtest/gtest.h>

// The pattern graph on the main page: its place and its layer.
namespace
{

TEST(GraphOnPage, TheGraphLiesAtItsBoundsAtTheBottomOfThePage)
{
    EditorFixture f;
    auto& graph = f.find("graph");
    EXPECT_EQ(graph.getParentComponent(), &f.page());
    EXPECT_EQ(graph.getBounds(), juce::Rectangle<int>(70, 82, 828, 330));
    EXPECT_TRUE(graph.isVisible());
    EXPECT_EQ(f.page().getChildren().getFirst(), &graph);
    // The behaviour box lies inside the graph's bounds and above it.
    auto& behavior = f.find("behavior");
    EXPECT_TRUE(graph.getBounds().contains(behavior.getBounds()));
    EXPECT_GT(f.page().getIndexOfChildComponent(&behavior),
              f.page().getIndexOfChildComponent(&graph));
    EXPECT_TRUE(f.has("graph.repeat.3"));
    EXPECT_TRUE(f.has("ribbon.tool.7"));
}

} // namespace
