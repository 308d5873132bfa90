#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Builds the game's language files from their sources:
//   <source>/languages.tsv       code, file, display name: one language a line
//   <source>/<code>/*.tsv        number, id, argument signature, text: one text a line
//   <source>/<code>/fonts.json   the language's font set, over the atlases of the font tool's
//                                sources (their em sizes turn font sizes into scales)
// and writes "Languages.xml" and "<file>.xml" for every language into the output folder.
//
// English fixes the numbers: a numbered row sits at exactly that position (id "LOC_N%04d"
// unless the row names one), every gap up to the last number (at least 3199) is filled with an
// empty "LOC_N%04d", and rows without a number follow in file order. A text's conversions must
// be those of its signature, from the set the game formats with (%d %u %s %lld %lu %.0f).
struct SLocCompileOptions
{
    // Every numbered text becomes "T<n>" followed by the conversions of its signature, so tests
    // can see which number was asked for.
    bool testTexts = false;
};

// The problems found; nothing is written when there is any.
std::vector<std::string> CompileLocalisation(const std::filesystem::path& source,
                                             const std::filesystem::path& fontConfig,
                                             const std::filesystem::path& output,
                                             const SLocCompileOptions& options = {});

// The conversions of a printf pattern, each as "%" + precision + length + type (flags and
// widths dropped), in order; "%%" is not a conversion. False when a conversion is malformed.
bool ExtractConversions(const std::string& pattern, std::vector<std::string>& conversions);
