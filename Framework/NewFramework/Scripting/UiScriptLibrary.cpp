/*
 * Gives Lua scripts the functions that build, change and destroy the objects of a scene's
 * interface, and that read the screen's measures. A make function checks the context and the scene
 * root, reads its arguments, creates the object and ends in FinishMadeObject; buttons go through
 * RegisterSceneButton with their callback before that. Setters and getters turn argument 1 into an
 * object of the class they need and act on it at once. Where objects are deleted, ScriptingSystem
 * has to forget them first.
 */
#include "Scripting/ScriptLibraries.h"

#include "BaseApplication/BasePointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Scripting/ScriptArguments.h"
#include "Scripting/ScriptingSystem.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <lua.hpp>

#include <string_view>

using namespace ScriptArguments;

namespace
{
// A string argument with the length Lua keeps for it.
std::string_view CheckStringView(lua_State* state, int position)
{
    size_t length = 0;
    // The view points into memory that Lua owns, so it holds only while the argument stays on the
    // stack. A number is converted to a string in place.
    const char* text = lua_tolstring(state, position, &length);
    if (!text)
        text = luaL_checklstring(state, position, &length); // raises the standard error
    return {text, length};
}

SSpriteInfo* CheckFrame(lua_State* state, IBasePointers& context, int sheetPosition)
{
    // Takes two arguments, the sheet at sheetPosition and the sprite right after it, so a caller's
    // next own argument is at sheetPosition + 2.
    const std::string_view sheet = CheckStringView(state, sheetPosition);
    const std::string_view sprite = CheckStringView(state, sheetPosition + 1);
    return context.m_pTextureManager->GetSpriteInfoPtr(sheet, sprite);
}

// The 0 to 255 channels of a style colour: the table at the top, truncated.
CRGBA TopColour(lua_State* state)
{
    float channels[4];
    // Index -1 is the table that StyleColour left on top, so this belongs between a true answer
    // from it and the matching pop. The casts drop fractions: 127.9 becomes 127.
    CheckVec4(state, -1, channels);
    return CRGBA(static_cast<int>(channels[0]), static_cast<int>(channels[1]), static_cast<int>(channels[2]),
                 static_cast<int>(channels[3]));
}

// Reads the style field; true with the table on top when it is one, else nothing is left.
bool StyleColour(lua_State* state, const char* field)
{
    lua_getfield(state, 2, field);
    // A missing field and a field of another type are treated alike: no error, just false.
    if (lua_istable(state, -1))
        return true;
    // Removes the value that was not a table, so the caller pops only after a true answer.
    lua_pop(state, 1);
    return false;
}

SPRITE_ALIGNMENT CheckAlignment(lua_State* state, int position)
{
    const lua_Integer value = luaL_checkinteger(state, position);
    // Tested at full integer width before the cast, so a huge number cannot wrap onto a valid
    // alignment. The test relies on these two enumerators being the lowest and the highest.
    if (value < SPRITE_ALIGN_CENTRE || value > SPRITE_ALIGN_CUSTOM)
        RaiseArgumentError(state, position, "unknown alignment");
    return static_cast<SPRITE_ALIGNMENT>(value);
}

int AddChild(lua_State* state)
{
    CBasePositionableObject* parent = CheckObjectOf<CBasePositionableObject>(state, 1, "not a CBasePositionableObject");
    // Both arguments are checked before the tree changes, so a bad child leaves the parent as it
    // was.
    parent->AddChild(CheckObjectOf<CBasePositionableObject>(state, 2, "not a CBasePositionableObject"));
    return 0;
}

int Destroy(lua_State* state)
{
    CBasePositionableObject* object = CheckObject(state, 1);
    // Has to come first, while the object and the tree below it still exist. Once they are
    // deleted, a handle that was still known would lead to freed memory.
    ScriptingSystem::FromState(state).ForgetObjectTree(object);
    object->DestroyChildren();
    delete object;
    return 0;
}

int DestroyChildren(lua_State* state)
{
    CBasePositionableObject* object = CheckObject(state, 1);
    // Only the trees below the object are forgotten; the object itself lives on and its handle
    // stays usable.
    for (const CBasePositionableObject& child : object->GetChildren())
        ScriptingSystem::FromState(state).ForgetObjectTree(&child);
    object->DestroyChildren();
    return 0;
}

int GetWH(lua_State* state)
{
    // Answers the size with scale applied, not the bare width and height.
    PushVec2(state, CheckObject(state, 1)->GetScaledWH());
    return 1;
}

int GetXY(lua_State* state)
{
    PushVec2(state, CheckObject(state, 1)->GetXY());
    return 1;
}

int GetXYConcat(lua_State* state)
{
    // The absolute position, in contrast to get_xy, which answers the object's own; z is dropped.
    const CVec3 position = CheckObject(state, 1)->GetAbsolutePosition();
    PushVec2(state, CVec2(position.x, position.y));
    return 1;
}

int MakeButton(lua_State* state)
{
    IBasePointers& context = CheckContext(state);
    ActiveUiScene& scene = CheckSceneRoot(state);
    const char* name = luaL_checkstring(state, 1);
    const CVec2 xy = CheckVec2(state, 2);
    SSpriteInfo* frame = CheckFrame(state, context, 3);
    // The last of the argument checks. The button is created after all of them, so an argument
    // error raised up to here leaves no button behind.
    const int32_t callback = CheckCallback(state, 5);
    auto* button = new CSpriteButton(context.m_pInput, name, frame, true, xy.x, xy.y);
    RegisterSceneButton(scene, button, callback);
    // The number passed is one past the last argument read, as in the other make functions: name
    // 1, position 2, sheet 3, sprite 4 and callback 5 make it 6.
    return FinishMadeObject(state, button, 6, button);
}

int MakeButtonWithCompoundSprite(lua_State* state)
{
    IBasePointers& context = CheckContext(state);
    ActiveUiScene& scene = CheckSceneRoot(state);
    const char* name = luaL_checkstring(state, 1);
    const CVec2 xy = CheckVec2(state, 2);
    auto* compound = CheckObjectOf<CCompoundSprite>(state, 3, "not a CCompoundSprite");
    const int32_t callback = CheckCallback(state, 4);
    // The definition is read from the compound sprite here because that sprite is deleted a few
    // lines below. The script gives up the sprite it passed in and goes on with the button.
    auto* button = new CCompoundSpriteButton(context.m_pInput, name, compound->GetCompound(), true, xy.x, xy.y);
    // The compound's look now belongs to the button; its handle goes with it.
    ScriptingSystem::FromState(state).ForgetObject(compound);
    delete compound;
    RegisterSceneButton(scene, button, callback);
    return FinishMadeObject(state, button, 5, button);
}

int MakeCompound(lua_State* state)
{
    IBasePointers& context = CheckContext(state);
    // Called for its check alone: without a scene root the function stops before the compound is
    // loaded.
    CheckSceneRoot(state);
    const CVec2 xy = CheckVec2(state, 1);
    const char* folder = luaL_checkstring(state, 2);
    const char* file = luaL_checkstring(state, 3);
    SCompoundSprite* definition = context.m_pTextureManager->LoadCompound(folder, file, false);
    return FinishMadeObject(state, new CCompoundSprite(xy, definition, context.m_pEventManager), 4);
}

int MakeEmpty(lua_State* state)
{
    CheckContext(state);
    CheckSceneRoot(state);
    const CVec2 xy = CheckVec2(state, 1);
    auto* empty = new CBasePositionableObject();
    empty->SetXY(xy);
    return FinishMadeObject(state, empty, 2);
}

int MakeQuadButton(lua_State* state)
{
    IBasePointers& context = CheckContext(state);
    ActiveUiScene& scene = CheckSceneRoot(state);
    const char* name = luaL_checkstring(state, 1);
    const CVec2 xy = CheckVec2(state, 2);
    const CVec2 wh = CheckVec2(state, 3);
    const int32_t callback = CheckCallback(state, 4);
    // Needs no frame from the texture manager; the size comes from the script as argument 3.
    auto* button = new CColouredButton(context.m_pInput, name, false, xy.x, xy.y, wh.x, wh.y);
    RegisterSceneButton(scene, button, callback);
    return FinishMadeObject(state, button, 5, button);
}

int SpriteExists(lua_State* state)
{
    IBasePointers& context = CheckContext(state);
    lua_pushboolean(state, context.m_pTextureManager->SpriteExists(luaL_checkstring(state, 1), luaL_checkstring(state, 2)));
    return 1;
}

int MakeSprite(lua_State* state)
{
    IBasePointers& context = CheckContext(state);
    CheckSceneRoot(state);
    const CVec2 xy = CheckVec2(state, 1);
    SSpriteInfo* frame = CheckFrame(state, context, 2);
    return FinishMadeObject(state, new CSprite(frame, false, xy.x, xy.y), 4);
}

int MakeText(lua_State* state)
{
    IBasePointers& context = CheckContext(state);
    CheckSceneRoot(state);
    const CVec2 xy = CheckVec2(state, 1);
    const char* font = luaL_checkstring(state, 2);
    const char* text = luaL_checkstring(state, 3);
    return FinishMadeObject(state, new CTextObject(xy, context.m_pFontManager->GetFont(font), text), 4);
}

// A setter of two numbers.
template <void (CBasePositionableObject::*Set)(float, float)> int SetPair(lua_State* state)
{
    // One body serves set_scale, set_wh and set_xy. The two numbers are separate arguments, 2 and
    // 3, and not one vector as in the make functions.
    CBasePositionableObject* object = CheckObject(state, 1);
    (object->*Set)(CheckFloat(state, 2), CheckFloat(state, 3));
    return 0;
}

int SetAngle(lua_State* state)
{
    CheckObject(state, 1)->SetAngle(CheckFloat(state, 2));
    return 0;
}

int SetAlignment(lua_State* state)
{
    CheckObject(state, 1)->SetAlignment(CheckAlignment(state, 2), CheckAlignment(state, 3));
    return 0;
}

int SetButtonEnabled(lua_State* state)
{
    auto* button = CheckObjectOf<CBaseButton>(state, 1, "not a CBaseButton");
    // Scripts speak of enabled and the button of disabled, so the value is inverted here and again
    // in GetButtonEnabled.
    button->SetDisabled(!CheckBoolean(state, 2));
    return 0;
}

int GetButtonEnabled(lua_State* state)
{
    lua_pushboolean(state, !CheckObjectOf<CBaseButton>(state, 1, "not a CBaseButton")->IsDisabled());
    return 1;
}

int SetShader(lua_State* state)
{
    auto* object = CheckObjectOf<CRenderableTextureObject>(state, 1, "not a CRenderableTextureObject");
    // The object gets the hash of the name, not the name. A misspelt name still hashes to some
    // number, so this step cannot catch it.
    object->SetShader(StringHelper::HashFNV1a(luaL_checkstring(state, 2)));
    return 0;
}

int SetSecondaryColourMultiplyRecursive(lua_State* state)
{
    auto* sprite = CheckObjectOf<CSprite>(state, 1, "not a CSprite");
    float colour[4];
    CheckVec4(state, 2, colour);
    // The four numbers are passed on as floats, without the cut to whole numbers that text colours
    // get.
    sprite->SetSecondaryColourMultiplyRecursive(colour);
    return 0;
}

int SetText(lua_State* state)
{
    CheckObjectOf<CTextObject>(state, 1, "not a CTextObject")->SetText(luaL_checkstring(state, 2));
    return 0;
}

int SetTexture(lua_State* state)
{
    IBasePointers& context = CheckContext(state);
    auto* sprite = CheckObjectOf<CSprite>(state, 1, "not a CSprite");
    sprite->SetSpriteInfo(CheckFrame(state, context, 2), true);
    return 0;
}

int SetTextStyle(lua_State* state)
{
    // Fields that are left out do not all act alike. Without colour or second_colour those parts
    // of the text stay as they are, but without outline_colour the outline is switched off, so an
    // empty table does just that.
    luaL_checktype(state, 2, LUA_TTABLE);
    auto* text = CheckObjectOf<CTextObject>(state, 1, "not a CTextObject");
    if (StyleColour(state, "colour"))
    {
        text->SetColour(TopColour(state), 0);
        lua_pop(state, 1);
    }
    if (StyleColour(state, "second_colour"))
    {
        // The gradient starts from the text's current top colour, so this has to follow the colour
        // step above: with both fields given, the new colour is the one that should be read back
        // here.
        text->SetGradientColour(text->GetTopColour(), TopColour(state), 0);
        lua_pop(state, 1);
    }
    if (StyleColour(state, "outline_colour"))
    {
        text->SetOutline(true, TopColour(state));
        lua_pop(state, 1);
    }
    else
        text->SetOutline(false, text->GetOutlineColour());
    return 0;
}

int SetVisible(lua_State* state)
{
    CBasePositionableObject* object = CheckObject(state, 1);
    object->SetVisible(CheckBoolean(state, 2));
    return 0;
}

int SetWrap(lua_State* state)
{
    auto* text = CheckObjectOf<CTextObject>(state, 1, "not a CTextObject");
    const float width = CheckFloat(state, 2);
    // Wrapping is on unless argument 3 says otherwise. The width is read first and is required
    // even to switch it off: 300 alone wraps at 300, while 300 with false passes a width of 0.
    const bool wrap = lua_isnoneornil(state, 3) ? true : CheckBoolean(state, 3);
    text->SetWrapWidth(wrap, wrap ? width : 0.0f);
    return 0;
}

int RefreshVertices(lua_State* state)
{
    CheckObjectOf<CTextObject>(state, 1, "not a CTextObject")->RefreshVertices();
    return 0;
}

int GetSize(lua_State* state)
{
    // The window functions read the screen singleton and take no arguments, so they need neither a
    // context nor a scene root.
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    PushVec2(state, CVec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
    return 1;
}

int GetTopLeft(lua_State* state)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Half the difference between the two sizes, negative where the full size is larger: width
    // 1000 with fullWidth 1200 gives -100. Halving as a float keeps the fraction, so a difference
    // of -199 gives -99.5.
    PushVec2(state, CVec2(static_cast<float>(screen.width - screen.fullWidth) / 2.0f,
                          static_cast<float>(screen.height - screen.fullHeight) / 2.0f));
    return 1;
}

// Scripts depend on the strings in this table. A C++ function can be renamed freely, but a changed
// string breaks the scripts that call it.
constexpr luaL_Reg UiFunctions[] = {
    {"add_child", AddChild},
    {"destroy", Destroy},
    {"destroy_children", DestroyChildren},
    {"get_wh", GetWH},
    {"get_xy", GetXY},
    {"get_xy_concat", GetXYConcat},
    {"make_button", MakeButton},
    {"make_button_with_compoundsprite", MakeButtonWithCompoundSprite},
    {"make_compound", MakeCompound},
    {"make_empty", MakeEmpty},
    {"make_quad_button", MakeQuadButton},
    {"sprite_exists", SpriteExists},
    {"make_sprite", MakeSprite},
    {"make_text", MakeText},
    {"set_angle", SetAngle},
    {"set_alignment", SetAlignment},
    {"set_button_enabled", SetButtonEnabled},
    {"get_button_enabled", GetButtonEnabled},
    {"set_scale", SetPair<&CBasePositionableObject::SetScale>},
    {"set_shader", SetShader},
    {"set_secondary_colour_multiply_r", SetSecondaryColourMultiplyRecursive},
    {"set_text", SetText},
    {"set_texture", SetTexture},
    {"set_text_style", SetTextStyle},
    {"set_visible", SetVisible},
    {"set_wh", SetPair<&CBasePositionableObject::SetWH>},
    {"set_wrap", SetWrap},
    {"set_xy", SetPair<&CBasePositionableObject::SetXY>},
    {"refresh_vertices", RefreshVertices},
};

constexpr luaL_Reg WindowFunctions[] = {
    {"get_size", GetSize},
    {"get_top_left", GetTopLeft},
};
} // namespace

const SScriptLibrary UiScriptLibraries[] = {{"ui", UiFunctions}, {"window", WindowFunctions}};
