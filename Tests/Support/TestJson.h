#pragma once

#include "Utilities/JsonSpirit.h"

#include <string>
#include <vector>

// The value of a JSON text; a parse failure fails the test.
json_spirit::mValue ParseJson(const std::string& text);
// The object of a JSON text; anything else fails the test and gives an empty object.
json_spirit::mObject ParseJsonObject(const std::string& text);
// Map lists as event data holds them: one {"Maps": [...]} entry per list.
json_spirit::mArray MapLists(const std::vector<std::vector<std::string>>& lists);
