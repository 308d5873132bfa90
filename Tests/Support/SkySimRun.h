#pragma once

#include "TestPaths.h"

#include <cstdio>
#include <string>
#include <vector>

// What a shell command printed on its standard output, line by line without the line ends, and
// its exit status (-1 when it did not exit).
struct SCommandRun
{
    int status = -1;
    std::vector<std::string> lines;
};
SCommandRun RunCommand(const std::string& command);
// The next line of a program's output without its line end; false once the output has ended.
bool ReadOutputLine(std::FILE* output, std::string& line);

class TempFolder;

// Makes the folder an asset root of the shipped content's data archive (linked, not copied),
// beside which a test writes files of its own, such as modes under
// "Assets/JSON/GameModeDefinitions/".
void LinkShippedArchive(const TempFolder& root);

// The lines skysim prints for the arguments on the content under the asset root (the shipped
// content by default), each with its line end; the run is expected to end with status 0.
std::vector<std::string> RunSkySim(const std::string& arguments,
                                   const std::string& root = SKYRALLY_ASSET_ROOT);
