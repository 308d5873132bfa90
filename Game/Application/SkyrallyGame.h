#pragma once

#include "BaseApplication/App.h"

#include <memory>

class CGameSystemPointers;
class CZLT5SpecialEvents;

// The game's application object.
class CSkyrallyGame : public CApp
{
public:
    static constexpr const char* DataArchiveName = "Assets/ZLT5.jet";
    static constexpr const char* ProfileFileName = "Profile.save";

    CSkyrallyGame();
    ~CSkyrallyGame() override;

    std::string GetGameCode() const override { return "zlt5"; }
    // The game's start-up; false when the data archive cannot be mounted.
    bool Initialise() override;
    void Process() override;
    void EnterBackground() override;

    // Null until Initialise.
    CGameSystemPointers* GetSystemPointers() const { return m_pSystemPointers.get(); }

    // Save the player profile at the end of the current frame.
    bool m_bSaveProfile = false;

private:
    bool MountDataArchive();

    std::unique_ptr<CGameSystemPointers> m_pSystemPointers;
    std::unique_ptr<CZLT5SpecialEvents> m_pSpecialEvents;
};
