/*
 * Loads a JSON file whole, then lends readEntry a short-lived reader for one element of its list
 * at a time.
 */
#include "Game/Utilities/DataTableFile.h"

#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <stdexcept>

void ReadDataTableFile(CBaseFileIO* fileIO, const std::string& path, const std::string& holds,
                       const std::function<void(JSON_PropertyReader& entry)>& readEntry)
{
    if (!fileIO)
        throw std::runtime_error("No file system to read the " + holds + " from");
    const json_spirit::mObject file = CJSONWrapper(fileIO).ReadObject(path, false);
    JSON_PropertyReader fileReader;
    // The readers only point into the parsed data, so a callback must copy what it wants to keep
    // after it returns.
    fileReader.PropertyObject = &file;
    json_spirit::mArray data;
    fileReader.Read(data, "Data");
    for (const json_spirit::mValue& element : data)
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &element.get_obj();
        readEntry(reader);
    }
}
