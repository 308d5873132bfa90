#include "Game/Application/GameSystemBuilder.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/UI/BossAbilitiesContainer.h"
#include "Game/Objects/UI/BossHealthBar.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Support/GoldenImage.h"
#include "Support/HeadlessApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr uint32_t BossHudWidth = 568;
constexpr uint32_t BossHudHeight = 320;
// Where the HUD of the default window puts them: the bar centred below the top edge, the
// abilities at the right under the round buttons.
constexpr CVec2 BossBarAt{284.0f, 16.0f};
constexpr CVec2 BossAbilitiesAt{458.0f, 120.0f};

// The boss HUD of a Vortex game whose event enables abilities: the health bar and the abilities
// panel over the game's host tower, from the shipped sheets and fonts.
class CBossHudScreen : public CBaseScreen
{
public:
    CBossHudScreen() : CBaseScreen("BossHud") {}

    void LoadAssets() override
    {
        // The boss sheets are listed for after the splash screen, which this test goes without.
        if (!m_pTextureManager->TextureExists("boss_defeat"))
            m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
        for (const char* sheet : {CBossAbilitiesContainer::Sheet, "boss_defeat"})
            StartUsingAsset(CAssetBag::Texture, sheet);
        StartUsingAsset(CAssetBag::Font, CBossAbilitiesContainer::PriceFont);
        m_pRegistry = BuildGameSystemPointers(*this, {});
    }
    void Init(const IScreenData* data) override
    {
        CBaseScreen::Init(data);
        m_pHost = m_pRegistry->m_pTowerFactory->InstantiateByName("GameDummy.tower", 0);
        m_pBar = std::make_unique<CBossHealthBar>(m_pRegistry.get(), std::string(),
                                                  static_cast<uint32_t>(PuffetType::Vortex), BossBarAt, BossBarAt);
        m_pAbilities = std::make_unique<CBossAbilitiesContainer>(m_pRegistry.get(), nullptr, m_pHost.get(), false,
                                                                 BossAbilitiesAt, BossAbilitiesAt);
    }
    void Uninit() override
    {
        m_pAbilities.reset();
        m_pBar.reset();
        m_pHost.reset();
        m_pRegistry.reset();
        CBaseScreen::Uninit();
    }
    void Process(const GameTime& time) override
    {
        m_pBar->Process(time);
        m_pAbilities->Process(time);
    }
    void Draw() override
    {
        m_pBar->Draw(true);
        m_pAbilities->Draw(true);
    }

    CBossHealthBar& Bar() const { return *m_pBar; }
    CBossAbilitiesContainer& Abilities() const { return *m_pAbilities; }
    const CBaseTower* Host() const { return m_pHost.get(); }

private:
    std::unique_ptr<CGameSystemPointers> m_pRegistry;
    std::unique_ptr<CBaseTower> m_pHost;
    std::unique_ptr<CBossHealthBar> m_pBar;
    std::unique_ptr<CBossAbilitiesContainer> m_pAbilities;
};

class BossHudGoldenTest : public ContentScreenTest
{
protected:
    BossHudGoldenTest() : ContentScreenTest(BossHudWidth, BossHudHeight) {}

    void SetUp() override
    {
        ContentScreenTest::SetUp();
        app.SetupSprites();
        app.SetupFonts();
    }
};
} // namespace

// The default window's boss HUD with the bar at half and the abilities' tray open: the Vortex's
// icon, a bar red to yellow up to the middle, and the four abilities with their prices beside the
// information button.
TEST_F(BossHudGoldenTest, TheBarAtHalfAndTheOpenTrayMatchTheGolden)
{
    auto* screen = new CBossHudScreen();
    Open(screen);
    ASSERT_EQ(screen->GetState(), CBaseScreen::STATE_RUNNING);
    ASSERT_NE(screen->Host(), nullptr) << "the shipped GameDummy.tower";
    screen->Bar().SetShown(true, true);
    screen->Bar().SetHealthFraction(0.5f);
    screen->Abilities().SetShown(true, true);
    Frame();
    screen->Abilities().OpenTray(true);
    for (int i = 0; i < 90; ++i)
        Frame();
    ASSERT_TRUE(screen->Abilities().IsTrayOpen());
    EXPECT_TRUE(MatchesGolden(frame.Keep("boss_hud_568x320"), "boss_hud_568x320", 8, 0.01));
}
