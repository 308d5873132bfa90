#pragma once

#include <cstdint>
#include <string>

struct zip_source;

// A read-only libzip source over an archive stored as one file (part count 0 or less) or as
// consecutive byte slices "<path>.0001" ... "<path>.<count>", presented as one stream. Every part
// is opened here, so a missing part fails at once (null, error filled); the source owns the
// parts from then on and closes them when libzip frees it.
zip_source* CreateArchivePartSource(const std::string& path, int32_t partCount, std::string& error);

// "<path>.<number>" with the number zero-padded to four digits.
std::string ArchivePartName(const std::string& path, int32_t number);
