#pragma once

#include "Math/RandomNumberGenerator.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSprite;
class CTextureManager;
struct GameTime;

// Ready-made sprites for the short flashes of play: the "pop" burst and the "lead_fx" sparks.
// Nothing is allocated while playing: a request takes the first free entry or is dropped.
class CPopEffectPool
{
public:
    CPopEffectPool(CTextureManager* textureManager, uint32_t count);
    ~CPopEffectPool();
    CPopEffectPool(const CPopEffectPool&) = delete;
    CPopEffectPool& operator=(const CPopEffectPool&) = delete;

    void AddPop(const CVec2& position);
    void AddLeadSpark(const CVec2& position);
    void AddTrackedHitSpark(const CVec2& position);
    void Process(const GameTime& time);
    // Every active entry; a pop shows for exactly one drawn frame.
    void Draw();
    void ClearPops();

    uint32_t CountActivePops() const;
    uint32_t CountActiveLeadSparks() const;
    uint32_t GetCount() const { return Count; }

    static constexpr float SparkTime = 0.05f;

private:
    struct SEntry
    {
        std::unique_ptr<CSprite> Sprite;
        float TimeLeft = 0.0f;
        bool Active = false;
    };
    using tPool = std::vector<SEntry>;

    void Fill(tPool& pool, CTextureManager* textureManager, const char* frame);
    SEntry* Take(tPool& pool, const CVec2& position, float timeLeft);
    static void ProcessSparks(tPool& pool, float seconds);
    static void DrawPool(tPool& pool, bool deactivate);
    static uint32_t CountActive(const tPool& pool);

    uint32_t Count;
    tPool Pops;
    tPool LeadSparks;
    tPool TrackedHitSparks;
    // The angles are cosmetic: their own seeded generator keeps play reproducible.
    MinStd AngleRandom{1};
};
