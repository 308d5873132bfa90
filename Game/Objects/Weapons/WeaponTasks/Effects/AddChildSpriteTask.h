#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <memory>

class CCompoundSprite;
struct SCompoundSprite;
struct SWeaponTaskReadContext;

// Hangs an animated decoration on its tower when its weapon fires ("AddChildSprite"): the
// compound "Assets/JSON/TowerSprites/" + "SpriteName" becomes the tower's, moving and drawing
// with it. Nothing else: no movement, no damage, no per-frame work.
class CAddChildSprite : public CWeaponTask
{
public:
    static constexpr const char* SpriteFolder = "Assets/JSON/TowerSprites/";

    using CWeaponTask::CWeaponTask;
    // The copy gets a decoration of its own from the same definition.
    CAddChildSprite(const CAddChildSprite& source);
    ~CAddChildSprite() override;

    std::unique_ptr<CWeaponTask> Clone() const override;
    // Hands the decoration to the tower and ends; without a tower or a decoration it only ends.
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override {}
    CSprite* GetSkinnedSprite() override;
    void ReadKeys(const SWeaponTaskReadContext& context);

    // Makes the decoration once; later calls change nothing.
    void SetDecoration(SCompoundSprite* definition);
    CCompoundSprite* GetDecoration() const { return m_pDecoration.get(); }

private:
    std::unique_ptr<CCompoundSprite> m_pDecoration;
};
