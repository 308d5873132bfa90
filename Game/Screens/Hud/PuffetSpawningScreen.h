#pragma once

#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"
#include "Graphics/Objects/SpriteRecording.h"
#include "Math/Transitions/Transitions.h"

#include <memory>
#include <string>
#include <vector>

class CPuffet;
class CPuffetSelectionButton;
class CSprite;
class CStatusEffect;
class CSpriteButton;
struct SSpriteInfo;

// "PuffetSpawningScreen", the Sandbox game's panel: one button per ordinary puffet type, each with a
// live preview, and the Camo and Regen toggles. A tap on a type's button sends one new puffet of
// the type down the track, camouflaged and regrowing as the toggles say; there is no limit. The
// toggles are the program's: every panel opened later shows them as the player left them. The
// screen factory makes the "_Phone" panel hanging from the top or, on wide phones, the "_Phone5"
// side column.
class CPuffetSpawningScreen : public CPuffetsBaseScreen, public IButtonDelegate
{
public:
    static constexpr const char* ScreenName = "PuffetSpawningScreen";
    static constexpr const char* Sheet = "in_game_hud";
    static constexpr const char* BoxFrame = "tower_thumbs_box";
    // Types at and after this index of the type list start the grid's second row.
    static constexpr size_t FirstRowEnd = 7;

    CPuffetSpawningScreen(CGameSystemPointers* pointers);
    ~CPuffetSpawningScreen() override;

    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // Types a player may send: none of the test, golden and boss types.
    static bool IsSpawnablePuffetType(const std::string& name);
    static bool IsCamoOn() { return s_CamoOn; }
    static bool IsRegenOn() { return s_RegenOn; }
    void SetCamo(bool on);
    void SetRegen(bool on);

    const std::vector<std::unique_ptr<CPuffetSelectionButton>>& GetPuffetButtons() const
    {
        return m_PuffetButtons;
    }
    CSpriteButton* GetButton(const std::string& name) const;
    CSprite* GetTick(bool camo) const { return camo ? m_pCamoTick.get() : m_pRegenTick.get(); }
    CSprite* GetLabel(bool camo) const { return camo ? m_pCamoLabel.get() : m_pRegenLabel.get(); }
    CBasePositionableObject* GetBackground() const { return m_pBackground.get(); }

protected:
    virtual void Close();
    // The default grid of rows, in the parent's space.
    virtual void CreatePuffetButtons();

    void KeepSheets();
    SSpriteInfo* Frame(const char* name) const;
    // A toggle's button with its tick at its centre.
    std::unique_ptr<CSpriteButton> MakeToggle(const char* name, std::unique_ptr<CSprite>& tick);
    std::unique_ptr<CSprite> MakeLabel(const char* frame) const;
    // The offered types with their index in the factory's type list.
    std::vector<std::pair<size_t, std::string>> OfferedTypes() const;
    CPuffetSelectionButton& MakePuffetButton(const std::string& type, float x, float y);
    // Spawns one puffet of the type.
    void Spawn(const std::string& type) const;
    // Reads the player's taps on every button.
    void ProcessButtons();
    // Keeps the panel's own sprites for drawing, once every one of them is made.
    void RecordPanelSprites();
    bool IsStopped() const { return m_state == STATE_STOPPED || m_state == STATE_UNINITIALISED; }

    std::unique_ptr<CBasePositionableObject> m_pBackground;
    std::unique_ptr<CSpriteButton> m_pCloseButton;
    std::unique_ptr<CSpriteButton> m_pRegenButton;
    std::unique_ptr<CSpriteButton> m_pCamoButton;
    std::unique_ptr<CSprite> m_pRegenTick;
    std::unique_ptr<CSprite> m_pCamoTick;
    std::unique_ptr<CSprite> m_pCamoLabel;
    std::unique_ptr<CSprite> m_pRegenLabel;
    std::vector<std::unique_ptr<CPuffetSelectionButton>> m_PuffetButtons;

private:
    // The background, buttons, ticks, labels, boxes and previews, in drawing order.
    CSpriteRecording m_PanelSprites;
    // A background that is no sprite (the side column's) draws on its own.
    CBasePositionableObject* m_pUnrecordedBackground = nullptr;

    // A toggle's state and tick, and its effect on every preview.
    void ApplyToggle(bool on, bool& state, CSprite* tick, uint32_t effectType,
                     CStatusEffect* (*makeEffect)());

    static bool s_CamoOn;
    static bool s_RegenOn;
};

// The panel that slides down from the top edge and back up when closed by its close button or a
// tap outside it; it holds the input and takes taps only while at rest.
class CPuffetSpawningScreen_Phone : public CPuffetSpawningScreen
{
public:
    static constexpr float SlideSeconds = 0.2f;

    explicit CPuffetSpawningScreen_Phone(CGameSystemPointers* pointers);
    ~CPuffetSpawningScreen_Phone() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Start() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;

    bool IsAtRest() const;
    CBasePositionableObject* GetContainer() const { return m_pContainer.get(); }

protected:
    void Close() override;

private:
    TRANS_ID m_SlideTransition = InvalidTransition;
    std::unique_ptr<CBasePositionableObject> m_pContainer;
};

// The panel in the wide phone's side column: two columns of puffet buttons under the toggles. It
// lets touches away from its buttons reach the game; the HUD closes it.
class CPuffetSpawningScreen_Phone5 : public CPuffetSpawningScreen
{
public:
    explicit CPuffetSpawningScreen_Phone5(CGameSystemPointers* pointers);
    ~CPuffetSpawningScreen_Phone5() override;

    void Init(const IScreenData* data) override;
    void ProcessInput(const GameTime& time) override;

protected:
    void CreatePuffetButtons() override;

private:
    float m_fCamoColumnX = 0.0f;
    float m_fRegenColumnX = 0.0f;
};
