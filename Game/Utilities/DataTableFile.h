#pragma once

#include <functional>
#include <string>

class CBaseFileIO;
class JSON_PropertyReader;

// Reads a game data file whose entries stand in its "Data" list, handing a reader over each entry
// to readEntry in file order. Throws, naming what the file holds, when there is no file system;
// a list or an entry of the wrong shape throws as the property reader does, after the entries
// before it were handed over. A missing file reads as no entries.
void ReadDataTableFile(CBaseFileIO* fileIO, const std::string& path, const std::string& holds,
                       const std::function<void(JSON_PropertyReader& entry)>& readEntry);
