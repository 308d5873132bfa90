/*
 * Parses and builds JSON for tests, reporting bad text as a test failure without ending the test.
 */
#include "Support/TestJson.h"

#include <gtest/gtest.h>

json_spirit::mValue ParseJson(const std::string& text)
{
    json_spirit::mValue value;
    EXPECT_TRUE(json_spirit::read(text, value)) << text;
    return value;
}

json_spirit::mObject ParseJsonObject(const std::string& text)
{
    const json_spirit::mValue value = ParseJson(text);
    EXPECT_EQ(value.type(), json_spirit::obj_type) << text;
    // EXPECT_EQ does not return, so the type is checked again: get_obj would throw on another
    // type.
    return value.type() == json_spirit::obj_type ? value.get_obj() : json_spirit::mObject();
}

json_spirit::mArray MapLists(const std::vector<std::vector<std::string>>& lists)
{
    json_spirit::mArray entries;
    // Lists {"a", "b"} and {"c"} become [{"Maps": ["a", "b"]}, {"Maps": ["c"]}].
    for (const auto& list : lists)
        entries.push_back(json_spirit::mObject{{"Maps", json_spirit::mArray(list.begin(), list.end())}});
    return entries;
}
