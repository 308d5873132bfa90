/*
 * Builds the definition of a compound sprite from a JSON stage file. Load reads and parses the
 * text, picks the format version and hands over to ReadStage, which both versions share; it reads
 * the sheet list, then the actors that need it, then the timelines that refer to those actors,
 * then events, options and alignment. The compound owns each record, and its animation is given
 * plain pointers to them. Values of the wrong shape are reported by exceptions, which Load catches
 * and answers by emptying the definition.
 */
#include "Graphics/Management/StageLoader.h"

#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <json/json.h>
#include <map>
#include <memory>

namespace
{
constexpr float DefaultStageLength = 20.0f;
constexpr uint32_t OpaqueWhite = 0xFFFFFFFFu;

// A value the format requires but the file lacks or holds in the wrong shape. Json::Exception
// covers the library's own conversion errors.
class CStageFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The pair is required: a missing key reads as null, which is not an array, and throws like a
// wrong shape does.
CVec2 ReadPair(const Json::Value& object, const char* key)
{
    const Json::Value& pair = object[key];
    if (!pair.isArray() || pair.size() != 2)
        throw CStageFormatError(std::string("\"") + key + "\" must be an array of 2 numbers");
    return CVec2(static_cast<float>(pair[0u].asDouble()), static_cast<float>(pair[1u].asDouble()));
}

// Required for actors and keyframes; ReadStage tests for the key first, because for the whole
// stage it is optional.
void ReadAlignment(const Json::Value& object, SPRITE_ALIGNMENT& x, SPRITE_ALIGNMENT& y)
{
    const Json::Value& pair = object["Alignment"];
    if (!pair.isArray() || pair.size() != 2)
        throw CStageFormatError("\"Alignment\" must be an array of 2 integers");
    x = static_cast<SPRITE_ALIGNMENT>(pair[0u].asInt());
    y = static_cast<SPRITE_ALIGNMENT>(pair[1u].asInt());
}

// The fallback covers a missing key only. Text where a number belongs makes asDouble throw, which
// fails the whole load.
float ReadFloat(const Json::Value& object, const char* key, float fallback)
{
    return static_cast<float>(object.get(key, fallback).asDouble());
}

// A missing list is allowed: null is returned as it stands and iterates as empty. The reference
// points into the parsed document, so it must not outlive it.
const Json::Value& ReadArray(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    if (!value.isNull() && !value.isArray())
        throw CStageFormatError(std::string("\"") + key + "\" must be an array");
    return value;
}

// Clamped first, so values out of range cannot wrap, and then truncated: 0.5 gives 127, and both 1
// and 2 give 255.
uint8_t AlphaByte(float alpha)
{
    return static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

// Colour, alpha and flips as actors and keyframes share them.
struct SLook
{
    CRGBA colour;
    CVec2 scale;
    bool shown;
};

// Scale is required; the rest have defaults. Actors and keyframes pass different default alphas.
SLook ReadLook(const Json::Value& object, bool readColour, float defaultAlpha)
{
    SLook look;
    look.colour = CRGBA(readColour ? object.get("Colour", OpaqueWhite).asUInt() : OpaqueWhite);
    // Replaces whatever alpha the Colour number carried, so opacity comes from "Alpha" or its
    // default alone.
    look.colour.a = AlphaByte(ReadFloat(object, "Alpha", defaultAlpha));
    look.scale = ReadPair(object, "Scale");
    // Bit 1 flips x and bit 2 flips y, by negating the scale: scale (2, 1) with Flip 3 becomes
    // (-2, -1). A scale that is already negative turns positive again.
    const int32_t flip = object.get("Flip", 0).asInt();
    if (flip & 1)
        look.scale.x = -look.scale.x;
    if (flip & 2)
        look.scale.y = -look.scale.y;
    look.shown = object.get("Shown", true).asBool();
    return look;
}

// Null is returned for an unknown type only. An actor whose sprite or nested compound was not
// found is still returned, with a null pointer that IsValid reports, so timelines can still find
// it.
std::unique_ptr<CStageObject> ReadActor(CTextureManager* textures, const Json::Value& actor,
                                        const std::string& directory,
                                        const std::map<std::string, std::string>& sheets, bool readColour,
                                        SCompoundSprite& compound)
{
    const int32_t type = actor.get("type", STAGE_OBJECT_SPRITE).asInt();
    const std::string sprite = actor.get("sprite", "").asString();
    std::unique_ptr<CStageObject> object;
    if (type == STAGE_OBJECT_SPRITE)
    {
        auto spriteObject = std::make_unique<CSpriteObject>();
        // Drops any path: "a/b/hero" becomes "hero". Without a slash rfind gives npos, and npos +
        // 1 wraps to 0, which keeps the whole name.
        const std::string name = sprite.substr(sprite.rfind('/') + 1);
        auto sheet = sheets.find(name);
        if (sheet == sheets.end())
            SKY_LOG("Stage '%s': sprite '%s' is not in its SpriteInfo list", compound.name, name);
        spriteObject->sprite = textures->GetSpriteInfoPtr(sheet == sheets.end() ? "" : sheet->second, name);
        // Each sprite found overwrites the texture, so the last one wins; one that is not found
        // leaves the earlier texture in place.
        if (spriteObject->sprite)
            compound.texture = spriteObject->sprite->texture;
        object = std::move(spriteObject);
    }
    else if (type == STAGE_OBJECT_COMPOUND)
    {
        auto compoundObject = std::make_unique<CCompoundObject>();
        const size_t slash = sprite.rfind('/');
        // A path in the name replaces the stage's own directory and is not appended to it:
        // "common/gear" is looked for as "gear" in "common/", while plain "gear" stays in the
        // directory of this stage.
        const std::string nestedDirectory =
            slash == std::string::npos ? directory : sprite.substr(0, slash + 1);
        compoundObject->compound = textures->LoadCompound(
            nestedDirectory, slash == std::string::npos ? sprite : sprite.substr(slash + 1), true);
        if (compoundObject->compound)
            compound.texture = compoundObject->compound->texture;
        object = std::move(compoundObject);
    }
    else
    {
        SKY_LOG("Stage '%s': actor of unknown type %d left out", compound.name, type);
        return nullptr;
    }

    object->uid = actor.get("uid", 0).asInt();
    object->position = ReadPair(actor, "Position");
    ReadAlignment(actor, object->xAlignment, object->yAlignment);
    object->angle = ReadFloat(actor, "Angle", 0.0f);
    // An actor without "Alpha" starts fully transparent, whereas a keyframe without it is opaque.
    const SLook look = ReadLook(actor, readColour, 0.0f);
    object->colour = look.colour;
    object->scale = look.scale;
    object->shown = look.shown;
    // Needs the alignment read above. One custom axis is enough to make "Point" required, and its
    // absence then throws.
    if (object->xAlignment == SPRITE_ALIGN_CUSTOM || object->yAlignment == SPRITE_ALIGN_CUSTOM)
        object->customAlignmentPoint = ReadPair(actor, "Point");
    return object;
}

// Comparing neighbours is enough: if a channel differs anywhere in the timeline, it differs
// between some adjacent pair. Angles 0, 0, 90 with all else equal give just
// KEYFRAME_CHANGES_ANGLE; a timeline with one keyframe, or none, gives 0.
uint8_t ChangeFlags(const tKeyframeVector& keys)
{
    uint8_t flags = 0;
    for (size_t i = 1; i < keys.size(); ++i)
    {
        const SKeyframeTransform& a = keys[i - 1].transform;
        const SKeyframeTransform& b = keys[i].transform;
        if (a.position != b.position)
            flags |= KEYFRAME_CHANGES_POSITION;
        if (a.scale != b.scale)
            flags |= KEYFRAME_CHANGES_SCALE;
        if (a.angle != b.angle)
            flags |= KEYFRAME_CHANGES_ANGLE;
        if (a.xAlignment != b.xAlignment || a.yAlignment != b.yAlignment)
            flags |= KEYFRAME_CHANGES_ALIGNMENT;
        if (a.colour != b.colour)
            flags |= KEYFRAME_CHANGES_COLOUR;
        if (a.visible != b.visible)
            flags |= KEYFRAME_CHANGES_VISIBILITY;
    }
    return flags;
}

std::unique_ptr<tKeyframeVector> ReadTimeline(const Json::Value& stage, bool readColour)
{
    auto keys = std::make_unique<tKeyframeVector>();
    for (const Json::Value& key : stage)
    {
        SKeyframe frame;
        frame.time = ReadFloat(key, "Time", 0.0f);
        // Provisional, in file order; renumbered after the sort.
        frame.index = static_cast<int32_t>(keys->size());
        frame.transform.angle = ReadFloat(key, "Angle", 0.0f);
        frame.transform.position = ReadPair(key, "Position");
        ReadAlignment(key, frame.transform.xAlignment, frame.transform.yAlignment);
        const SLook look = ReadLook(key, readColour, 1.0f);
        frame.transform.colour = look.colour;
        frame.transform.scale = look.scale;
        frame.transform.visible = look.shown;
        keys->push_back(frame);
    }
    // By time, equal times in file order; the first keyframe of each time stays.
    std::stable_sort(keys->begin(), keys->end(),
                     [](const SKeyframe& a, const SKeyframe& b) { return a.time < b.time; });
    // unique compares only neighbours, so it depends on the sort. Times 1, 0, 1 become 0, 1, 1 and
    // then 0, 1; afterwards no two keyframes share a time, and the gap between neighbours is never
    // zero.
    keys->erase(std::unique(keys->begin(), keys->end(),
                            [](const SKeyframe& a, const SKeyframe& b) { return a.time == b.time; }),
                keys->end());
    // Worked out after the duplicates are gone, so a dropped keyframe cannot mark a channel as
    // changing. All keyframes then get the same flags and their final index.
    const uint8_t flags = ChangeFlags(*keys);
    for (size_t i = 0; i < keys->size(); ++i)
    {
        (*keys)[i].index = static_cast<int32_t>(i);
        (*keys)[i].changeFlags = flags;
    }
    return keys;
}

// Both the name and the type can stand under either of two keys. The longer key is tried first,
// and the shorter one is used when that yields no name or a type of 0.
void ReadOption(const Json::Value& variable, SStageOption& option)
{
    option.name = variable.get("VariableName", "").asString();
    if (option.name.empty())
        option.name = variable.get("Name", "").asString();
    int32_t type = variable.get("ValueType", 0).asInt();
    if (type == 0)
        type = variable.get("Type", 0).asInt();
    // May hold a number outside the enum for a moment; the default case below resets it to
    // STAGE_OPTION_NONE, so an option of type 9 keeps its name but carries no value.
    option.type = static_cast<eStageOptionType>(type);
    switch (option.type)
    {
    case STAGE_OPTION_FLOAT:
        option.floatValue = ReadFloat(variable, "Value", 0.0f);
        break;
    case STAGE_OPTION_UNSIGNED:
        option.unsignedValue = variable.get("Value", 0u).asUInt();
        break;
    case STAGE_OPTION_INTEGER:
        option.integerValue = variable.get("Value", 0).asInt();
        break;
    case STAGE_OPTION_FLOAT_PAIR:
        // Unlike the single numbers, a pair has no default: without a proper "Value" the load
        // fails.
        option.floatPair = ReadPair(variable, "Value");
        break;
    case STAGE_OPTION_UNSIGNED_LIST:
        // A missing "Value" leaves the list empty.
        for (const Json::Value& value : ReadArray(variable, "Value"))
            option.unsignedList.push_back(value.asUInt());
        break;
    case STAGE_OPTION_FLOAT_LIST:
        for (const Json::Value& value : ReadArray(variable, "Value"))
            option.floatList.push_back(static_cast<float>(value.asDouble()));
        break;
    default:
        option.type = STAGE_OPTION_NONE;
        break;
    }
}

// The version makes two differences here: version 1 reads colours, and it logs when the numbers of
// actors and timelines differ.
void ReadStage(CTextureManager* textures, const Json::Value& root, const std::string& directory,
               SCompoundSprite& compound, bool version1)
{
    // Without this section the value is null, and the lookups below fall back to their defaults.
    const Json::Value& options = root["stageOptions"];
    compound.animation = std::make_unique<CAnimationSystem>(nullptr);
    CAnimationSystem& animation = *compound.animation;
    animation.SetLength(ReadFloat(options, "StageLength", DefaultStageLength));

    std::map<std::string, std::string> sheets;
    // Maps a sprite name to its sheet. emplace keeps the first entry when a name is listed twice.
    for (const Json::Value& entry : ReadArray(options, "SpriteInfo"))
        sheets.emplace(entry.get("SpriteInfo", "").asString(), entry.get("Texture", "").asString());

    // Actors of an unknown type are not stored, so an index into objects counts the stored actors,
    // not the entries of the file.
    for (const Json::Value& actor : ReadArray(root, "actors"))
        if (std::unique_ptr<CStageObject> object =
                ReadActor(textures, actor, directory, sheets, version1, compound))
            compound.objects.push_back(std::move(object));

    const Json::Value& timelines = ReadArray(root, "timelines");
    for (const Json::Value& timeline : timelines)
    {
        // Read as unsigned and converted to match the signed uid of the actors: 4294967295 finds
        // the actor with uid -1.
        const int32_t uid = static_cast<int32_t>(timeline.get("spriteuid", 0u).asUInt());
        // If several actors share a uid, the first one gets the timeline.
        auto actor = std::find_if(compound.objects.begin(), compound.objects.end(),
                                  [uid](const std::unique_ptr<CStageObject>& o) { return o->uid == uid; });
        // Parsed before the actor is checked, so a malformed keyframe fails the load even in a
        // timeline that would be left out.
        std::unique_ptr<tKeyframeVector> keys = ReadTimeline(ReadArray(timeline, "stage"), version1);
        if (actor == compound.objects.end())
        {
            SKY_LOG("Stage '%s': timeline of actor %d, which it does not have, left out", compound.name, uid);
            continue;
        }
        // The animation addresses actors by their index in objects, so that vector must keep its
        // order from here on. It is handed the bare pointer; moving the unique_ptr into timelines
        // afterwards does not change the address.
        animation.Add(static_cast<uint32_t>(actor - compound.objects.begin()), keys.get());
        compound.timelines.push_back(std::move(keys));
    }
    if (version1 && compound.objects.size() != timelines.size())
        SKY_LOG("Actor/timeline list size mismatch: %d vs %d in JSON: '%s'.", compound.objects.size(),
                timelines.size(), compound.name);

    for (const Json::Value& event : ReadArray(root, "events"))
    {
        auto record = std::make_unique<SStageEvent>();
        record->time = ReadFloat(event, "Time", 0.0f);
        record->key = event.get("Key", "").asString();
        record->text = event.get("String", "").asString();
        // As with timelines, the compound keeps the record alive for the animation.
        animation.AddTimedEvent(record->time, record.get());
        compound.events.push_back(std::move(record));
    }

    for (const Json::Value& variable : ReadArray(root, "customvariables"))
    {
        auto option = std::make_unique<SStageOption>();
        ReadOption(variable, *option);
        animation.AddOption(option.get());
        compound.options.push_back(std::move(option));
    }

    const Json::Value& alignment = root["Alignment"];
    // Without an alignment the compound keeps its centred default.
    if (!alignment.isNull() && !alignment.empty())
    {
        ReadAlignment(root, compound.xAlignment, compound.yAlignment);
        const Json::Value& point = root["Point"];
        // The point is optional here, unlike for an actor: a missing or misshapen one is passed
        // over and customOffset stays as it was.
        if ((compound.xAlignment == SPRITE_ALIGN_CUSTOM || compound.yAlignment == SPRITE_ALIGN_CUSTOM) &&
            point.isArray() && point.size() == 2)
            compound.customOffset = ReadPair(root, "Point");
    }
}

// Drops the animation first, because it points at the records released after it. The name,
// directory, lookup count and alignment are left alone.
void ClearDefinition(SCompoundSprite& compound)
{
    compound.animation.reset();
    compound.objects.clear();
    compound.timelines.clear();
    compound.events.clear();
    compound.options.clear();
    compound.texture = nullptr;
}
} // namespace

// Defined here because destroying the animation pointer needs the complete CAnimationSystem, which
// the header only declares.
SCompoundSprite::SCompoundSprite() = default;
SCompoundSprite::~SCompoundSprite() = default;

// Returns true only when the file was read, parsed and converted in full. Failures before the
// conversion starts leave the compound untouched; one during it leaves the compound emptied.
bool CStageLoader::Load(CTextureManager* textures, CBaseFileIO* fileIO, const std::string& directory,
                        const std::string& fileName, SCompoundSprite& compound, bool keepOnFailure)
{
    const std::string path = directory + fileName;
    std::unique_ptr<IFile> file(fileIO->OpenFile(path, fileIO->AssetPolicy, FILE_READ));
    if (!file)
    {
        SKY_LOG("CStageLoader: Couldn't load file (%s)", path);
        return false;
    }
    std::string text;
    // The status is kept so that the file can be closed on both paths before the result is judged.
    const bool read = file->ReadStringWithResult(text).status == FILEIO_SUCCESS;
    file->Close(IFile::WRITE_NO_SYNC);
    file.reset();
    if (!read)
    {
        SKY_LOG("CStageLoader:: Couldn't read string from file (%s)", path);
        return false;
    }

    Json::CharReaderBuilder builder;
    // Stage files may contain comments; they are accepted but not stored in the parsed tree.
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
    {
        SKY_LOG("CStageLoader: '%s' is not valid JSON: %s", path, errors);
        return false;
    }
    // Covers CStageFormatError and the JSON library's exceptions alike, as both derive from
    // std::exception. The version lookup is inside too, since it throws when the top level is not
    // an object.
    try
    {
        const uint32_t version = root["stageOptions"].get("Version", 0u).asUInt();
        // Any number other than 1, and a missing one, is read as version 0.
        if (version == 1)
            LoadVersion1(textures, root, directory, compound);
        else
            LoadVersion0(textures, root, directory, compound);
    }
    catch (const std::exception& e)
    {
        SKY_LOG("CStageLoader: '%s' has a bad value: %s", path, e.what());
        // The exception may come halfway through, with some actors and timelines already stored;
        // no partial definition is left behind.
        ClearDefinition(compound);
        return false;
    }
    return true;
}

void CStageLoader::LoadVersion1(CTextureManager* textures, const Json::Value& root,
                                const std::string& directory, SCompoundSprite& compound)
{
    ReadStage(textures, root, directory, compound, true);
}

// Colours in the file are ignored: actors and keyframes are white, with only their alpha taken
// from it.
void CStageLoader::LoadVersion0(CTextureManager* textures, const Json::Value& root,
                                const std::string& directory, SCompoundSprite& compound)
{
    ReadStage(textures, root, directory, compound, false);
}
