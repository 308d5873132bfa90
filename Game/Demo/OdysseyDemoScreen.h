#pragma once

#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>
#include <memory>

class COdysseyPathDisplay;

// The launcher's --demo odyssey: the path strip of the odyssey the game loads (the event's
// running at the clock, else the week's generated one), its chosen path or the first, over the
// sea. The cards pop in, the ship sails to the current card with its labels, and at the end the
// screen darkens around the chest as it opens.
class COdysseyDemoScreen : public CPuffetsBaseScreen
{
public:
    static constexpr const char* Name = "OdysseyDemo";
    static constexpr const char* DemoName = "odyssey";
    static constexpr int32_t ShipFrame = 30;
    static constexpr int32_t ChestFrame = 150;

    COdysseyDemoScreen();
    ~COdysseyDemoScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Process(const GameTime& time) override;
    void Draw() override;

private:
    CBasePositionableObject m_Scene;
    std::unique_ptr<COdysseyPathDisplay> m_pStrip;
    int32_t m_Frame = 0;
    int32_t m_Current = 0;
};
