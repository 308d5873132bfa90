/*
 * Loads a map's props as one compound sprite, draws them by layer and moves their animation with
 * the rounds. Loading builds the sprite first and then reads layers, animation steps and scissor
 * keys from its stage options; only after that does the manager subscribe to events. Round events
 * set the animation's time or play a step, and the flag they keep decides whether processing may
 * advance the props. Nested props are found by definition name, so that other code can show, hide
 * or set them to a frame.
 */
#include "Game/Objects/Maps/PropManager.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Maps/MapEffects.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/StageData.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Render/RenderSystem.h"
#include "IO/File/BaseFileIO.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>

namespace
{
// The props stand at the centre of the 480 × 320 design screen, shifted by the map's offset.
constexpr float DesignHalfWidth = 240.0f;
constexpr float DesignHalfHeight = 160.0f;
constexpr float DesignWidth = 480.0f;

CCompoundSprite* AsNestedCompound(CSprite* actor)
{
    return dynamic_cast<CCompoundSprite*>(actor);
}

// Options are reached through the animation, so props without one count as having none. Callers
// may pass null.
const SStageOption* FindPropOption(const CCompoundSprite* props, const char* name)
{
    return props && props->GetAnimation() ? props->GetAnimation()->FindOption(name) : nullptr;
}

// A list option of the props file, or null when it is absent or (logged) holds another type.
const SStageOption* FindPropListOption(const CCompoundSprite* props, const char* name, eStageOptionType type,
                                       const char* complaint)
{
    const SStageOption* option = FindPropOption(props, name);
    if (option && option->type != type)
    {
        SKY_LOG("%s", complaint);
        return nullptr;
    }
    return option;
}

// The plinth icon frames by tower type; every other type shows the empty frame.
constexpr std::pair<uint64_t, float> TowerIconFrames[] = {
    {TowerType::ZodaZuzeve, 5.0f},       {TowerType::TackTower, 16.0f},
    {TowerType::SniperZedezo, 13.0f},    {TowerType::BoomerangThrower, 4.0f},
    {TowerType::ZodizZedezo, 12.0f},     {TowerType::BombTower, 3.0f},
    {TowerType::IceTower, 10.0f},        {TowerType::GlueGunner, 8.0f},
    {TowerType::ZedezoAce, 0.0f},        {TowerType::SuperZedezo, 15.0f},
    {TowerType::ZedezoApprentice, 1.0f}, {TowerType::MortarTower, 11.0f},
    {TowerType::DartlingGun, 6.0f},      {TowerType::SpikeFactory, 14.0f},
    {TowerType::HeliPilot, 9.0f},        {TowerType::ZedezoEngineer, 7.0f},
    {TowerType::Puffetchipper, 2.0f},
};
} // namespace

float GetTowerIconFrame(uint64_t towerType)
{
    for (const auto& [type, frame] : TowerIconFrames)
        if (type == towerType)
            return frame;
    return CPropManager::NoIconFrame;
}

// The observer bases leave the four events.
CPropManager::~CPropManager()
{
    // The manager owns the compound sprite; LoadMap deletes it likewise when it replaces it.
    delete m_pProps;
}

bool CPropManager::Load(const std::string& mapName, const CVec2& offset)
{
    // This must come first: the extractors read the options of the new props, and the event
    // manager below is reached through the pointer that LoadMap has checked for null.
    if (!LoadMap(mapName, offset))
        return false;
    ExtractPropInfo();
    ExtractAnimationSteps("AnimationRoundSteps", m_RoundSteps);
    ExtractAnimationSteps("AnimationStartRoundSteps", m_StartRoundSteps);
    ExtractScissorAnimation();
    if (CEventManager* events = m_pGameSystemPointers->m_pEventManager)
    {
        CObserver<CRoundEndedEvent>::Subscribe(events);
        CObserver<CRoundStartedEvent>::Subscribe(events);
        CObserver<CRoundSetEvent>::Subscribe(events);
        CObserver<CTowerRemovedEvent>::Subscribe(events);
    }
    return true;
}

bool CPropManager::LoadMap(const std::string& mapName, const CVec2& offset)
{
    if (!m_pGameSystemPointers)
    {
        SKY_LOG("%s: No game system pointers",
                "const bool CPropManager::LoadMap(const std::string &, const CVec2 &)");
        return false;
    }
    // Archives hold no folder entries, so the folder is known by the props file in it.
    const std::string folder = LevelFolder + mapName + "/";
    const std::string fileName = mapName + ".props";
    CBaseFileIO* files = m_pGameSystemPointers->m_pFileIO;
    if (!files || !files->FileExists(folder + fileName, files->AssetPolicy))
    {
        SKY_LOG("Prop file doesn't exist: %s", folder + fileName);
        return false;
    }
    CTextureManager* textures = m_pGameSystemPointers->m_pTextureManager;
    SCompoundSprite* definition = textures ? textures->LoadCompound(folder, fileName, false) : nullptr;
    if (!definition)
        return false;
    // Everything that can refuse the load lies above, so a failed call leaves the current props in
    // place. The layer map is keyed by actor addresses and has to be emptied together with the old
    // sprite; the step and key lists are emptied because the extractors only append.
    delete m_pProps;
    m_PropLayers.clear();
    m_RoundSteps.clear();
    m_StartRoundSteps.clear();
    m_ScissorKeys.clear();
    m_pProps = new CCompoundSprite(offset + CVec2(DesignHalfWidth, DesignHalfHeight), definition, nullptr);
    for (uint32_t i = 0; i < m_pProps->GetActorCount(); ++i)
    {
        CSprite* actor = m_pProps->GetActor(i);
        // Every actor starts on the ground layer, so one that the "Layers" option does not mention
        // is still drawn there.
        m_PropLayers[actor] = LayerGround;
        if (CCompoundSprite* nested = AsNestedCompound(actor))
            StartNestedProp(*nested);
    }
    return true;
}

void CPropManager::ExtractPropInfo()
{
    const SStageOption* layers =
        FindPropListOption(m_pProps, "Layers", STAGE_OPTION_UNSIGNED_LIST,
                           "ExtractPropInfo: Prop's layer variable is not uint array");
    if (!layers)
        return;
    const std::vector<uint32_t>& pairs = layers->unsignedList;
    // The list holds pairs of actor UID and layer mask: {3, 4, 7, 1} gives actor 3 the mask 4 and
    // actor 7 the mask 1. The mask replaces the ground default instead of adding to it. An unknown
    // UID is skipped, and so is an odd value at the end.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (const CSprite* actor = m_pProps->GetActorByUID(pairs[i]))
            m_PropLayers[actor] = pairs[i + 1];
}

void CPropManager::ExtractAnimationSteps(const std::string& optionName, tRoundAnimationTimeVec& steps)
{
    const SStageOption* option = FindPropListOption(
        m_pProps, optionName.c_str(), STAGE_OPTION_FLOAT_LIST,
        "ExtractAnimationSteps: Prop's animation round time steps variable is not f32 array");
    if (!option)
        return;
    const std::vector<float>& values = option->floatList;
    // Values come in pairs of start and end time: {0, 1, 1, 2.5} makes the steps (0, 1) and (1,
    // 2.5). The bound is written as i + 1 because size() - 1 would wrap round for an empty list.
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        steps.emplace_back(values[i], values[i + 1]);
}

void CPropManager::ExtractScissorAnimation()
{
    const SStageOption* option =
        FindPropListOption(m_pProps, "ScissorArea", STAGE_OPTION_FLOAT_LIST,
                           "ExtractScissorAnimation: Prop's scissor animation variable is not f32 array");
    if (!option)
        return;
    const std::vector<float>& values = option->floatList;
    // Each key is a time, an x and a width; an incomplete last group is dropped. The keys stay in
    // file order, and PushAnimatedScissor relies on their times rising.
    for (size_t i = 0; i + 2 < values.size(); i += 3)
        m_ScissorKeys.push_back({values[i], values[i + 1], values[i + 2]});
}

void CPropManager::Process(const GameTime& time)
{
    // With MAP_EFFECT_ANIMATES_BETWEEN_ROUNDS the props get no time while a round runs; without it
    // they always move on.
    if (!m_pProps || (!m_BetweenRounds && (m_MapEffects & MAP_EFFECT_ANIMATES_BETWEEN_ROUNDS)))
        return;
    m_pProps->ProcessRecursive(time);
}

void CPropManager::Draw(uint32_t layerMask)
{
    // The scissored bit governs the whole call: when it is in the mask, everything drawn here is
    // cut to the animated window, and without keys nothing is drawn. This return comes before the
    // push, so PushScissor and PopScissor stay paired.
    const bool scissored = (layerMask & LayerScissored) != 0;
    if (!m_pProps || (scissored && m_ScissorKeys.empty()))
        return;
    m_pProps->BindTexture();
    m_pProps->UpdateMatrix(false);
    if (scissored)
        PushAnimatedScissor();
    else
        RenderSystem::PushScissor(std::max(m_pProps->GetX() - DesignHalfWidth, 0.0f), 0.0f, DesignWidth,
                                  static_cast<float>(CScreenInfo::GetInstance()->height));
    for (uint32_t i = 0; i < m_pProps->GetActorCount(); ++i)
    {
        CSprite* actor = m_pProps->GetActor(i);
        // One shared bit is enough, so an actor with several layer bits is drawn in each pass that
        // asks for one of them.
        if (!(GetPropLayers(actor) & layerMask))
            continue;
        if (CBasePositionableObject* parent = actor->GetParent())
            parent->UpdateMatrix(false);
        actor->Draw(true);
    }
    RenderSystem::PopScissor();
}

// The window between the two keys around the animation's time; past the last key it stays at
// the last. Keys are relative to the props' x, so the window follows a map offset as a whole.
void CPropManager::PushAnimatedScissor()
{
    const float t = m_pProps->GetAnimation() ? m_pProps->GetAnimation()->GetTime() : 0.0f;
    const float x = m_pProps->GetX();
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Finds the first key at or after t. The three cases below are t past the last key, t at or
    // before the first, and t between two keys.
    const auto reached = std::find_if(m_ScissorKeys.begin(), m_ScissorKeys.end(),
                                      [t](const SScissorKey& key) { return key.time >= t; });
    float left, width;
    if (reached == m_ScissorKeys.end())
    {
        left = m_ScissorKeys.back().x;
        width = m_ScissorKeys.back().width;
    }
    else if (reached == m_ScissorKeys.begin())
    {
        left = reached->x;
        width = reached->width;
    }
    else
    {
        const SScissorKey& previous = *(reached - 1);
        // The search passed over the previous key, so its time is below t and the divisor is above
        // zero. With keys (time 1, x 0, width 100) and (time 3, x 40, width 200), t = 2 gives f =
        // 0.5, left 20 and width 150.
        const float f = (t - previous.time) / (reached->time - previous.time);
        left = MathHelper::Lerp(previous.x, reached->x, f);
        width = MathHelper::Lerp(previous.width, reached->width, f);
    }
    const float screenWidth = static_cast<float>(screen.width);
    RenderSystem::PushScissor(std::clamp(x + left, 0.0f, screenWidth), 0.0f,
                              std::clamp(x + width, 0.0f, screenWidth), static_cast<float>(screen.height));
}

void CPropManager::PlayStep(const tRoundAnimationTimeVec& steps, int32_t round)
{
    if (steps.empty() || !m_pProps || !m_pProps->GetAnimation())
        return;
    // The steps repeat: with 3 of them, round 4 plays step 1. The check for an empty list above
    // also keeps the remainder from dividing by zero.
    const auto& [start, end] = steps[static_cast<size_t>(round) % steps.size()];
    CAnimationSystem& animation = *m_pProps->GetAnimation();
    // The jump to the start comes before PlayTo, so the step plays from its own beginning wherever
    // the last one stopped.
    animation.SetTime(start, false);
    animation.PlayTo(end);
}

void CPropManager::HandleEvent(CRoundEndedEvent* event)
{
    // The flag is set even when there are no steps to play, because Process depends on it.
    m_BetweenRounds = true;
    PlayStep(m_RoundSteps, event->Round);
}

void CPropManager::HandleEvent(CRoundStartedEvent* event)
{
    m_BetweenRounds = false;
    PlayStep(m_StartRoundSteps, event->Round);
}

void CPropManager::HandleEvent(CRoundSetEvent* event)
{
    if (m_RoundSteps.empty() || !m_pProps || !m_pProps->GetAnimation())
        return;
    // A set round jumps straight to the end time of its step, where playing the step would have
    // finished. With steps (0, 1) and (1, 2), round 3 takes step 1 and sets time 2. Whether a
    // round is running is left unchanged.
    const size_t step = static_cast<size_t>(event->Round) % m_RoundSteps.size();
    m_pProps->GetAnimation()->SetTime(m_RoundSteps[step].second, false);
}

void CPropManager::HandleEvent(CTowerRemovedEvent* event)
{
    const CGameProfile* game = m_pGameSystemPointers ? m_pGameSystemPointers->m_pGameProfile : nullptr;
    const CBaseTower* tower = event->Tower;
    // Only a tower marked as standing on a plinth, in a Crucible game, clears one. The tower is
    // read during the event and not kept.
    if (!game || game->m_GameType != TheCrucibleGame || !tower || !tower->m_OnCruciblePlinth)
        return;
    ClearCruciblePlinth(tower->GetX());
}

void CPropManager::ClearCruciblePlinth(float towerX)
{
    // The tower's x decides the side, and the middle counts as left: on a screen 480 wide, 240
    // clears the left plinth and 241 the right.
    if (towerX <= static_cast<float>(CScreenInfo::GetInstance()->width / 2))
    {
        // The names must match the props' definitions exactly, and left and right do not follow
        // one word order. A name that finds no prop is passed over without a log entry.
        SetPropFrame("the_crucible_plinth_icons_left.json", NoIconFrame);
        SetPropFrame("the_crucible_icons_glow_left.json", NoIconFrame);
        HideProp("the_crucible_left_plinth_glow.json");
    }
    else
    {
        SetPropFrame("the_crucible_right_plinth_icons.json", NoIconFrame);
        SetPropFrame("the_crucible_icons_glow_right.json", NoIconFrame);
        HideProp("the_crucible_plinth_glow_right.json");
    }
}

uint32_t CPropManager::GetPropLayers(const CSprite* actor) const
{
    const auto found = m_PropLayers.find(actor);
    // An actor without an entry gets mask 0, which no draw pass matches.
    return found == m_PropLayers.end() ? 0 : found->second;
}

CCompoundSprite* CPropManager::FindProp(const std::string& name) const
{
    if (!m_pProps)
        return nullptr;
    // Only the direct actors of the props are searched, not compounds nested deeper, and the first
    // match wins, so a second prop with the same definition is out of reach by name.
    for (uint32_t i = 0; i < m_pProps->GetActorCount(); ++i)
    {
        CCompoundSprite* nested = AsNestedCompound(m_pProps->GetActor(i));
        // A registered definition is named by its file name followed by its folder.
        const SCompoundSprite* definition = nested ? nested->GetCompound() : nullptr;
        if (definition && definition->name == name + definition->directory)
            return nested;
    }
    return nullptr;
}

void CPropManager::SetPropFrame(const std::string& name, float time)
{
    // This sets the time but does not pause the animation. A prop stays on the chosen frame
    // because StartNestedProp paused it on loading.
    if (CCompoundSprite* prop = FindProp(name); prop && prop->GetAnimation())
        prop->GetAnimation()->SetTime(time, false);
}

void CPropManager::SetPropFrameForTowerType(const std::string& name, uint64_t towerType)
{
    SetPropFrame(name, GetTowerIconFrame(towerType));
}

void CPropManager::ShowProp(const std::string& name)
{
    if (CCompoundSprite* prop = FindProp(name))
    {
        // Hiding does not stop a prop's animation, so showing it starts it and its nested
        // compounds again from time 0.
        prop->SetVisible(true);
        RestartPropAnimations(prop);
    }
}

void CPropManager::HideProp(const std::string& name)
{
    if (CCompoundSprite* prop = FindProp(name))
        prop->SetVisible(false);
}

// A nested prop loops from its start, unless its stage holds a frame ("HeldFrame") until the game
// picks another, as the plinth icons do.
void CPropManager::StartNestedProp(CCompoundSprite& nested)
{
    // The restart has to come before the hold, since it sets the animation looping and would undo
    // the pause. It also starts the compounds nested inside, which go on looping when this prop is
    // held.
    RestartPropAnimations(&nested);
    const SStageOption* held = FindPropOption(&nested, "HeldFrame");
    if (!held)
        return;
    if (held->type != STAGE_OPTION_FLOAT)
    {
        SKY_LOG("A nested prop's HeldFrame is not a float; it loops");
        return;
    }
    // The animation cannot be null here: FindPropOption finds an option only on a sprite that has
    // one.
    nested.GetAnimation()->Pause();
    nested.GetAnimation()->SetTime(held->floatValue, false);
}

void CPropManager::RestartPropAnimations(CCompoundSprite* actor)
{
    if (!actor)
        return;
    if (CAnimationSystem* animation = actor->GetAnimation())
    {
        animation->SetTime(0.0f, false);
        animation->PlayLooping(false);
    }
    // The descent does not depend on this sprite having an animation, so animated compounds below
    // one without are restarted too.
    for (CCompoundSprite* nested : actor->GetNestedCompounds())
        RestartPropAnimations(nested);
}

void CPropManager::SetPropAnimationsTime(float time)
{
    if (!m_pProps)
        return;
    for (uint32_t i = 0; i < m_pProps->GetActorCount(); ++i)
    {
        CCompoundSprite* nested = AsNestedCompound(m_pProps->GetActor(i));
        if (!nested || !nested->GetAnimation())
            continue;
        // Each direct nested prop is paused and set to the same time, and stays there until
        // something plays it again. The animation of the props as a whole and compounds nested
        // deeper are not touched.
        nested->GetAnimation()->Pause();
        nested->GetAnimation()->SetTime(time, false);
    }
}
