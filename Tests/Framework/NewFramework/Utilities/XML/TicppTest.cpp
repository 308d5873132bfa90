#include "Utilities/XML/Ticpp.h"

#include <gtest/gtest.h>

namespace
{
const char* SheetText = R"(<?xml version="1.0"?>
<Root>
  <Cell name="a" x="4" y="2.5" flag="1" word="true"/>
  <Note>hello</Note>
  <Cell name="b" x="oops"/>
</Root>)";
} // namespace

TEST(Ticpp, ReadsAttributesWithConversionAndDefaults)
{
    ticpp::Document document;
    document.Parse(SheetText);
    ticpp::Element root = document.FirstChildElement("Root");
    ticpp::Element cell = root.FirstChildElement("Cell");

    EXPECT_EQ(cell.GetAttribute("name"), "a");
    EXPECT_EQ(cell.GetAttribute<int>("x"), 4);
    EXPECT_FLOAT_EQ(cell.GetAttribute<float>("y"), 2.5f);
    EXPECT_TRUE(cell.GetAttribute<bool>("flag"));
    EXPECT_EQ(cell.GetAttributeOrDefault<int>("missing", 7), 7);
    EXPECT_EQ(cell.GetAttributeOrEmpty("missing"), "");
    EXPECT_EQ(root.FirstChildElement("Note").GetText(), "hello");
}

TEST(Ticpp, MissingOrUnconvertibleValuesThrow)
{
    ticpp::Document document;
    document.Parse(SheetText);
    ticpp::Element root = document.FirstChildElement("Root");
    ticpp::Element cell = root.FirstChildElement("Cell");

    EXPECT_THROW(cell.GetAttribute("missing"), ticpp::Exception);
    // Stream extraction reads only 0 and 1 as bools.
    EXPECT_THROW(cell.GetAttribute<bool>("word"), ticpp::Exception);
    EXPECT_THROW(cell.NextSiblingElement().NextSiblingElement().GetAttributeOrDefault<float>("x", 0.0f),
                 ticpp::Exception);
    EXPECT_THROW(root.FirstChildElement("Absent"), ticpp::Exception);
    EXPECT_TRUE(root.FirstChildElement("Absent", false).IsNull());
    EXPECT_THROW(document.FirstChildElement("Other"), ticpp::Exception);
    EXPECT_THROW(cell.FirstChildElement(), ticpp::Exception);

    try
    {
        document.Parse("<Root><Open></Root>");
        FAIL() << "malformed XML parsed";
    }
    catch (const ticpp::Exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
    }
}

TEST(Ticpp, IteratesChildElementsByName)
{
    ticpp::Document document;
    document.Parse(SheetText);
    ticpp::Element root = document.FirstChildElement("Root");

    std::string all;
    for (ticpp::Element child : root.ChildElements())
        all += child.Value() + ";";
    EXPECT_EQ(all, "Cell;Note;Cell;");

    std::string cells;
    for (ticpp::Element child : root.ChildElements("Cell"))
        cells += child.GetAttribute("name");
    EXPECT_EQ(cells, "ab");

    int none = 0;
    for (ticpp::Element child : root.FirstChildElement("Note").ChildElements())
        none += child.IsNull() ? 0 : 1;
    EXPECT_EQ(none, 0);
}
