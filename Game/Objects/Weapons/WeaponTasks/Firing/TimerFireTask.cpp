/*
 * Counts a delay down, launches the task's children when it runs out, then either starts over or
 * terminates. FireAt sets the place, the direction and the full delay; Process spends the time;
 * DrawTask turns what is left into a picture. The two kinds of picture share one owned visual,
 * which MakeVisual rebuilds whenever the pictures change or the task is copied.
 */
#include "Game/Objects/Weapons/WeaponTasks/Firing/TimerFireTask.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <string>

// The copy takes its remaining loops from LoopCount, so it gets the full number even when the
// source has already used some. The visual is uniquely owned and cannot be shared, so it is left
// out here.
CTimerFireTask::CTimerFireTask(const CTimerFireTask& source)
    : CWeaponTask(source), Frames(source.Frames), Delay(source.Delay), TimeLeft(source.TimeLeft),
      Direction(source.Direction), Loops(source.Loops), LoopCount(source.LoopCount), LoopsLeft(source.LoopCount),
      m_pCompound(source.m_pCompound), m_VisualKind(source.m_VisualKind)
{
    MakeVisual();
}

CTimerFireTask::~CTimerFireTask() = default;

std::unique_ptr<CWeaponTask> CTimerFireTask::Clone() const
{
    return std::make_unique<CTimerFireTask>(*this);
}

// Restarts the countdown at the full delay, replacing a shorter "InitialTime" from the definition.
void CTimerFireTask::FireAt(CPuffet* /*target*/, CVec2 position, CVec2 direction)
{
    SetXY(position);
    TimeLeft = Delay;
    Direction = direction;
}

void CTimerFireTask::Process(const GameTime& time)
{
    TimeLeft -= time.deltaSeconds;
    if (TimeLeft > 0.0f)
    {
        // The compound sprite runs on time elapsed, not time left. The cast holds because
        // MakeVisual builds a CCompoundSprite for this kind.
        if (m_VisualKind == VISUAL_COMPOUND && m_pVisual)
            static_cast<CCompoundSprite&>(*m_pVisual).SetAnimationTime(Delay - TimeLeft);
        return;
    }
    // The overshoot is dropped: with 0.01 s left and a frame of 0.03 s, the next round still lasts
    // the full delay.
    TimeLeft = 0.0f;
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        LaunchChildTask(*this, std::move(child), nullptr, GetXY(), Direction);
    // LoopsLeft counts the rounds after the first: with "NumLoops" 2 and a delay of 1 s the
    // children fire at about 1, 2 and 3 s, and then the task ends.
    if (Loops && LoopsLeft > 0)
    {
        TimeLeft = Delay;
        --LoopsLeft;
    }
    else
        Terminate();
}

void CTimerFireTask::DrawTask()
{
    if (!m_pVisual)
        return;
    if (m_VisualKind == VISUAL_FRAMES)
    {
        const float count = static_cast<float>(Frames.size());
        // Four frames over 2 s: 2 s left gives 4, clamped to frame 3; 1 s left gives frame 2; 0.4
        // s left gives 0.8, so frame 0. A zero delay skips the division and shows frame 0.
        const float shown = Delay > 0.0f ? std::clamp(TimeLeft / Delay * count, 0.0f, count - 1.0f) : 0.0f;
        const auto index = static_cast<int32_t>(shown);
        if (index != m_FrameIndex)
        {
            m_FrameIndex = index;
            m_pVisual->SetSpriteInfo(Frames[static_cast<size_t>(index)], false);
        }
    }
    // The visual is the task's child: drawing the task places it.
    Draw(true);
}

void CTimerFireTask::SetCompoundSprite(SCompoundSprite* definition)
{
    // Leaves before the kind changes, so a frame list set earlier stays on show.
    if (!definition)
        return;
    m_VisualKind = VISUAL_COMPOUND;
    m_pCompound = definition;
    MakeVisual();
}

void CTimerFireTask::SetFrames(std::vector<SSpriteInfo*> frames)
{
    Frames = std::move(frames);
    m_VisualKind = VISUAL_FRAMES;
    MakeVisual();
}

void CTimerFireTask::MakeVisual()
{
    // No frame has this index, so the next draw sets the picture of the new visual.
    m_FrameIndex = -1;
    m_pVisual.reset();
    if (m_VisualKind == VISUAL_COMPOUND && m_pCompound)
    {
        CGameSystemPointers* pointers = GetSystemPointers();
        m_pVisual = std::make_unique<CCompoundSprite>(CVec2(), m_pCompound,
                                                      pointers ? pointers->m_pEventManager : nullptr);
    }
    else if (m_VisualKind == VISUAL_FRAMES && !Frames.empty())
        m_pVisual = std::make_unique<CSprite>(Frames.back(), false, 0.0f, 0.0f);
    if (m_pVisual)
        AddChild(m_pVisual.get());
}

void CTimerFireTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    std::vector<std::string> names;
    if (reader.ReadIfPresent(names, "SpriteList"))
    {
        std::vector<SSpriteInfo*> frames;
        for (const std::string& name : names)
            if (SSpriteInfo* frame = FindTaskFrame(context, name, "SpriteList"))
                frames.push_back(frame);
        // Names without a frame were skipped, so the list may be shorter than the key's or empty,
        // which leaves no visual.
        SetFrames(std::move(frames));
    }
    std::string compound;
    if (reader.ReadIfPresent(compound, "CompoundSprite"))
    {
        CTextureManager* textures = context.Factory ? context.Factory->GetTextureManager() : nullptr;
        SCompoundSprite* definition =
            textures ? textures->LoadCompound(CWeaponFactory::SpriteFolder, compound, false) : nullptr;
        if (!definition)
            SKY_LOG("%s: TimerFire \"CompoundSprite\" %s not found in %s; the countdown is not shown",
                    context.Definition, compound, CWeaponFactory::SpriteFolder);
        SetCompoundSprite(definition);
    }
    reader.Read(Delay, "TimeDelay");
    // The default for a definition without "InitialTime"; it has to come after the delay is read.
    TimeLeft = Delay;
    reader.ReadIfPresent(TimeLeft, "InitialTime");
    reader.ReadIfPresent(Loops, "Loops");
    if (reader.ReadIfPresent(LoopCount, "NumLoops"))
        LoopsLeft = LoopCount;
}
