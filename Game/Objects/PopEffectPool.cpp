/*
 * Keeps three sets of sprites and lends them out by an active flag. An Add call claims the first
 * idle entry, then places and turns its sprite; the entry stays claimed until the flag is cleared.
 * For sparks the countdown in Process does that, for pops the draw itself or ClearPops. The
 * sprites are built once, in the constructor, and reused.
 */
#include "Game/Objects/PopEffectPool.h"

#include "BaseApplication/GameTime.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"

CPopEffectPool::CPopEffectPool(CTextureManager* textureManager, uint32_t count) : Count(count)
{
    Fill(Pops, textureManager, "pop");
    Fill(LeadSparks, textureManager, "lead_fx");
    Fill(TrackedHitSparks, textureManager, "lead_fx");
}

CPopEffectPool::~CPopEffectPool() = default;

void CPopEffectPool::Fill(tPool& pool, CTextureManager* textureManager, const char* frame)
{
    // Without a texture manager the frame is null, but each entry still gets a sprite, which Take
    // and DrawPool rely on when they dereference it unchecked.
    SSpriteInfo* info = textureManager ? textureManager->GetSpriteInfoPtr("InGame", frame) : nullptr;
    pool.resize(Count);
    for (SEntry& entry : pool)
        entry.Sprite = std::make_unique<CSprite>(info, false, 0.0f, 0.0f);
}

CPopEffectPool::SEntry* CPopEffectPool::Take(tPool& pool, const CVec2& position, float timeLeft)
{
    for (SEntry& entry : pool)
    {
        if (entry.Active)
            continue;
        entry.Active = true;
        entry.TimeLeft = timeLeft;
        entry.Sprite->SetXY(position);
        return &entry;
    }
    // With a count of 2, a third request made before either entry is released ends here, and the
    // caller skips the angle too.
    return nullptr;
}

void CPopEffectPool::AddPop(const CVec2& position)
{
    // The zero time is not a countdown: Process leaves the pops alone.
    if (SEntry* entry = Take(Pops, position, 0.0f))
        entry->Sprite->SetAngle(static_cast<float>(AngleRandom() % 360));
}

void CPopEffectPool::AddLeadSpark(const CVec2& position)
{
    if (SEntry* entry = Take(LeadSparks, position, SparkTime))
        entry->Sprite->SetAngle(static_cast<float>(AngleRandom() % 360));
}

void CPopEffectPool::AddTrackedHitSpark(const CVec2& position)
{
    if (SEntry* entry = Take(TrackedHitSparks, position, SparkTime))
        entry->Sprite->SetAngle(static_cast<float>(AngleRandom() % 360));
}

void CPopEffectPool::ProcessSparks(tPool& pool, float seconds)
{
    for (SEntry& entry : pool)
    {
        if (!entry.Active)
            continue;
        // With steps of 0.02 s, a spark of 0.05 s goes to 0.03, 0.01 and then below zero, so the
        // third step frees it.
        entry.TimeLeft -= seconds;
        if (entry.TimeLeft <= 0.0f)
            entry.Active = false;
    }
}

void CPopEffectPool::Process(const GameTime& time)
{
    ProcessSparks(LeadSparks, time.deltaSeconds);
    ProcessSparks(TrackedHitSparks, time.deltaSeconds);
}

void CPopEffectPool::DrawPool(tPool& pool, bool deactivate)
{
    for (SEntry& entry : pool)
    {
        if (!entry.Active)
            continue;
        entry.Sprite->Draw(true);
        if (deactivate)
            entry.Active = false;
    }
}

void CPopEffectPool::Draw()
{
    DrawPool(Pops, true);
    DrawPool(LeadSparks, false);
    DrawPool(TrackedHitSparks, false);
}

void CPopEffectPool::ClearPops()
{
    for (SEntry& entry : Pops)
        entry.Active = false;
}

uint32_t CPopEffectPool::CountActive(const tPool& pool)
{
    uint32_t active = 0;
    for (const SEntry& entry : pool)
        active += entry.Active ? 1 : 0;
    return active;
}

uint32_t CPopEffectPool::CountActivePops() const
{
    return CountActive(Pops);
}

uint32_t CPopEffectPool::CountActiveLeadSparks() const
{
    return CountActive(LeadSparks);
}
