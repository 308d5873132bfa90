#pragma once

#include "Game/Objects/Geometry/MotionCurve.h"
#include "Graphics/Objects/BasePositionableObject.h"

#include <memory>

class CBossTrailEmitter;
class CCompoundSprite;
class CGameSystemPointers;

// The fireball a tower-stunning boss throws: one second along an arc from the boss to the tower,
// trailing lava and smoke, then an explosion there. Only a picture: the stun is the ability's.
// Its owner processes it until IsFinished and then deletes it.
class CBossStunProjectile : public CBasePositionableObject
{
public:
    static constexpr float FlightSeconds = 1.0f;
    static constexpr const char* FireballFolder = "Assets/JSON/PuffetSprites/";
    static constexpr const char* FireballFile = "vurizodivuzido_fireball.json";
    static constexpr const char* ExplosionFolder = "Assets/JSON/WeaponSprites/";
    static constexpr const char* ExplosionFile = "Explosion.json";
    static constexpr const char* TrailSheet = "vurizodivuzido_sheet";

    CBossStunProjectile(CGameSystemPointers* gamePointers, float startX, float startY, float targetX,
                        float targetY);
    ~CBossStunProjectile() override;

    void Process(const GameTime& time) override;
    // The explosion has played and no lava or smoke particle is left.
    bool IsFinished() const;

    const CMotionCurve& GetFlightPath() const { return m_FlightPath; }
    bool HasExploded() const { return m_Exploded; }
    CBossTrailEmitter* GetLavaEmitter() const { return m_LavaEmitter.get(); }
    CBossTrailEmitter* GetSmokeEmitter() const { return m_SmokeEmitter.get(); }

private:
    void Explode();
    float ExplosionLength() const;

    CGameSystemPointers* m_GamePointers;
    CVec2 m_Start;
    CVec2 m_Target;
    CMotionCurve m_FlightPath;
    float m_Elapsed = 0.0f;
    bool m_Exploded = false;
    std::unique_ptr<CCompoundSprite> m_Fireball;
    std::unique_ptr<CCompoundSprite> m_Explosion;
    std::unique_ptr<CBossTrailEmitter> m_LavaEmitter;
    std::unique_ptr<CBossTrailEmitter> m_SmokeEmitter;
};
