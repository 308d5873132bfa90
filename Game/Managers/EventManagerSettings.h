#pragma once

#include "Utilities/Assert.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <functional>
#include <string>

// How the event managers read the remote settings: their keys in the settings object, and the
// entries of their selector tables.
namespace EventManagerSettings
{
// A reader over the object whose keys are all optional.
JSON_PropertyReader OptionalReader(const json_spirit::mObject& object);
// Runs read over the remote settings' "settings" object, when it is one; a value of the wrong
// type ends the reading with a line naming the manager.
void Read(const char* manager, const std::function<void(JSON_PropertyReader&)>& read);

// The selector's entry of the name; an unknown name takes "default", logged with the function's
// name; asserted with missingDefault when neither is there or the entry is not a T.
template <typename T>
T SelectorEntry(const json_spirit::mObject& selectors, const std::string& name, const char* function,
                const char* missingDefault)
{
    auto found = selectors.find(name);
    if (found == selectors.end())
    {
        SKY_LOG("%s object not found %s...using default", function, name.c_str());
        found = selectors.find("default");
    }
    T value{};
    if (found == selectors.end() || !GetValueFromObject(&selectors, value, found->first))
        SKY_ASSERT(false, missingDefault);
    return value;
}
} // namespace EventManagerSettings
