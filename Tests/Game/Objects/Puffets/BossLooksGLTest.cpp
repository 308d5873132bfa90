#include "Game/Application/GameSystemBuilder.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Support/HeadlessApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t FrameWidth = 360;
constexpr uint32_t FrameHeight = 120;
constexpr float BossY = 60.0f;

// The bosses of the shipped pack as a boss game makes them (the puffet factory's boss, its
// abilities and its first look), standing side by side across the frame, and beside them the
// burst a beaten boss leaves, playing.
class CBossLookScreen : public CBaseScreen
{
public:
    static constexpr const char* Types[] = {"Vortex", "Raruzerizev"};
    static constexpr const char* Sheets[] = {"vortex_sheet", "raruzerizev_sheet"};
    static constexpr const char* DeathFolder = "Assets/JSON/PuffetSprites/";
    static constexpr const char* DeathFile = "boss_death.json";
    static float XOf(size_t index) { return 60.0f + 120.0f * static_cast<float>(index); }

    CBossLookScreen() : CBaseScreen("BossLook") {}

    void LoadAssets() override
    {
        // The boss sheets are listed for after the splash screen, which this test goes without.
        if (!m_pTextureManager->TextureExists(Sheets[0]))
            m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
        for (const char* sheet : Sheets)
            StartUsingAsset(CAssetBag::Texture, sheet);
        StartUsingAsset(CAssetBag::Texture, "boss_death");
        m_pRegistry = BuildGameSystemPointers(*this, {});
        if (SCompoundSprite* burst = m_pTextureManager->LoadCompound(DeathFolder, DeathFile, false))
        {
            m_pDeath = std::make_unique<CCompoundSprite>(CVec2(XOf(std::size(Types)), BossY), burst, nullptr);
            m_pDeath->GetAnimation()->PlayOnce(false);
        }
        for (size_t i = 0; i < std::size(Types); ++i)
            if (std::unique_ptr<CPuffet> boss =
                    m_pRegistry->m_pPuffetFactory->InstantiateByName(std::string(Types[i]) + ".puffet", 0))
            {
                boss->SetXY(XOf(i), BossY);
                m_Bosses.push_back(std::move(boss));
            }
    }
    void Uninit() override
    {
        m_pDeath.reset();
        m_Bosses.clear();
        m_pRegistry.reset();
        CBaseScreen::Uninit();
    }
    void Process(const GameTime& time) override
    {
        if (m_pDeath)
            m_pDeath->ProcessRecursive(time);
    }
    void Draw() override
    {
        for (const std::unique_ptr<CPuffet>& boss : m_Bosses)
            boss->DrawWithEffects();
        if (m_pDeath)
            m_pDeath->Draw(true);
    }

    size_t CountBosses() const { return m_Bosses.size(); }
    const CCompoundSprite* GetDeath() const { return m_pDeath.get(); }

private:
    std::unique_ptr<CGameSystemPointers> m_pRegistry;
    std::vector<std::unique_ptr<CPuffet>> m_Bosses;
    std::unique_ptr<CCompoundSprite> m_pDeath;
};

class BossLooksTest : public ContentScreenTest
{
protected:
    BossLooksTest() : ContentScreenTest(FrameWidth, FrameHeight) {}

    // Pixels of the boss's 60-point square that pass the test.
    int Count(size_t boss, const std::function<bool(const CRGBA&)>& test)
    {
        const auto centre = static_cast<uint32_t>(CBossLookScreen::XOf(boss));
        int found = 0;
        for (uint32_t y = static_cast<uint32_t>(BossY) - 30; y < static_cast<uint32_t>(BossY) + 30; ++y)
            for (uint32_t x = centre - 30; x < centre + 30; ++x)
                found += test(frame.At(x, y));
        return found;
    }
};
} // namespace

// The Vortex shows its violet whirl, Raruzerizev its stone head with ember eyes; the burst
// flashes gold and outlasts the 2.16 s after which the game hides the beaten boss.
TEST_F(BossLooksTest, TheShippedBossesDrawTheirOwnLooks)
{
    auto* screen = new CBossLookScreen();
    Open(screen);
    ASSERT_EQ(screen->GetState(), CBaseScreen::STATE_RUNNING);
    ASSERT_EQ(screen->CountBosses(), 2u);
    for (int i = 0; i < 3; ++i)
        Frame();

    const int violet = Count(0, [](const CRGBA& p) { return p.b > p.r + 40 && p.r > p.g + 10; });
    EXPECT_GT(violet, 1000) << "the Vortex's body";
    const int stone =
        Count(1, [](const CRGBA& p)
              { return p.r > 90 && p.r < 200 && p.r > p.b + 12 && p.r - p.g < 25 && p.g > p.b; });
    EXPECT_GT(stone, 1000) << "Raruzerizev's body";
    const int embers = Count(1, [](const CRGBA& p) { return p.r > 220 && p.g > 110 && p.b < 90; });
    EXPECT_GT(embers, 10) << "Raruzerizev's eyes";
    EXPECT_EQ(Count(0, [](const CRGBA& p) { return p.r > 220 && p.g > 110 && p.b < 90; }), 0)
        << "the Vortex has no ember eyes";
    ASSERT_NE(screen->GetDeath(), nullptr);
    EXPECT_GT(screen->GetDeath()->GetAnimation()->GetLength(), 2.16f);
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_GT(Count(2, [](const CRGBA& p) { return p.r > 220 && p.g > 170 && p.b < 120; }), 200)
        << "the burst's flash";
    KeepImageOnFailure("boss_looks");
}
