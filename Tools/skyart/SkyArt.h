#pragma once

#include "Painter.h"
#include "Recipe.h"

#include <filesystem>
#include <string>
#include <vector>

// skyart draws the game's sprite sheets from the recipes under Content/Art and writes, for
// every size class, "Assets/Textures/<Class>/<sheet>.<png|jpg|jpng>" with the sheet XML beside
// it, and the two sheet lists "Assets/Textures/SpriteInfo.xml" (read at start-up) and
// "Assets/Textures/FullSpriteInfo.xml" (read once the splash screen shows).
//
// Content/Art holds "palette.json", "spriteinfo.json" ({"SpriteInfo": [sheet names],
// "FullSpriteInfo": [sheet names]}) and one folder per sheet with its "*.recipe.json" files and
// an optional "sheet.json" ({"type": "png" | "jpg" | "jpng", "premultiply": bool, "wrap": bool,
// "mark": "M1" to "M5", "holiday_twin": bool}),
// and the folder "parts" of drawings the recipes share.

struct SSizeClass
{
    const char* folder;
    double pixelsPerUnit;
    uint32_t maxPageSize;
};

inline constexpr SSizeClass LowClass{"Low", 1.0, 1024};
inline constexpr SSizeClass HighClass{"High", 2.0, 2048};
inline constexpr SSizeClass TabletClass{"Tablet", 2.0, 2048};
inline constexpr SSizeClass UltraClass{"Ultra", 4.0, 4096};
// The four classes of a picture that is downloaded rather than shipped.
inline const std::vector<SSizeClass> PictureClasses{LowClass, HighClass, TabletClass, UltraClass};

struct SSheetOptions
{
    std::string type = "png";
    bool premultiply = false;
    bool wrap = false;
    // The milestone of the sheet's recipes that name none.
    std::string mark;
    // Also written as "<sheet>_christmas", the sheet the holiday season asks for, in the same
    // sheet list.
    bool holidayTwin = false;
};

inline constexpr const char* HolidaySuffix = "_christmas";
// The file name ending of a recipe.
inline constexpr const char* RecipeSuffix = ".recipe.json";

struct SSheet
{
    std::string name;
    SSheetOptions options;
    std::vector<SRecipe> recipes;
};

// Where one frame of one recipe went on the page.
struct SPlacement
{
    size_t recipe;
    int32_t frame;
    uint32_t x, y, width, height;
};

struct SPackedPage
{
    SImage image;
    std::vector<SPlacement> placements;
};

// Draws the sheet at the class's scale and packs it into the smallest power-of-two page that
// holds it, 2 transparent pixels around every sprite (their colour bled outward so that
// filtering at the edges shows no dark fringe). Throws when the sheet does not fit.
SPackedPage PackSheet(const SSheet& sheet, const SSizeClass& sizeClass);
// The sheet XML of a packed page: each cell with its longest run of rows opaque across its whole
// width ("opaque", the first row and the one past the run), where it has one.
std::string SheetXml(const SSheet& sheet, const SPackedPage& page);
// The parts of a folder of "<name>.part.json" files; none when the folder does not exist.
tPartLibrary ReadParts(const std::filesystem::path& folder);
// Reads one sheet folder; throws with the recipe and problem on bad input.
SSheet ReadSheet(const std::filesystem::path& folder, const CPalette& palette,
                 const tPartLibrary& parts = {});
// Draws, packs and writes one sheet (image and XML) in every size class, and its holiday twin.
void WriteSheet(const SSheet& sheet, const std::filesystem::path& assetRoot,
                const std::vector<SSizeClass>& sizeClasses);
// Where a picture's size classes go: "<out>/<name>_<CLASS>.png" (the class's name in capitals, as a
// cross-promotion names them), "<out>/<CLASS>/<name>.png" (news pictures, whose URLs name the class
// folder) or "<out>/<Class>/<name>.png" (the game's own textures).
enum class ePictureLayout
{
    ClassSuffix,
    CapitalFolders,
    ClassFolders,
    // One class only, as <name>.png: the application's loose resources.
    NameOnly
};
// A picture of its own, outside the sheets: the recipe drawn once per size class, with the palette
// and parts of the art folder. Returns the files written. Throws on bad input.
std::vector<std::filesystem::path> WritePicture(const std::filesystem::path& recipeFile,
                                                const std::filesystem::path& artFolder,
                                                const std::filesystem::path& outFolder,
                                                const std::vector<SSizeClass>& sizeClasses,
                                                ePictureLayout layout = ePictureLayout::ClassSuffix);
// The whole build; returns the number of sheets written per class. Throws on bad input.
size_t BuildArt(const std::filesystem::path& artFolder, const std::filesystem::path& assetRoot,
                const std::vector<SSizeClass>& sizeClasses);
