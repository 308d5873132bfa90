#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Networking/WMAPI/REDuzeduzezur.h"

#include <cstdint>
#include <string>

class CTextureManager;

// What the more-games and promotion popups share: a close button of the packet's own sprite or
// the standard one, the body text moved by the packet's offset, the back key as a press of the
// close button, and the attribution events of the promoted game.
class CPromotionPopup : public CPopupScreenBase
{
public:
    static constexpr const char* CustomCloseName = "AdvertNo";

    CPromotionPopup(const std::string& name, CGameSystemPointers* pointers);

    void BackButtonPressed() override;

    // Whether the sheet holds the sprite, loading the sheet's description from
    // "Assets/Textures/<size>/<sheet>.xml" first when it does not: from the device's size class
    // down, until the sprite is there or a description loads. The sheet must be a plain name.
    static bool FindSheetDescription(CTextureManager& textures, const std::string& sheet,
                                     const std::string& sprite);

protected:
    // The close button: "AdvertNo" with the sprite of the sheet under the parent (the main layer
    // when null), its touch area doubled; the standard close button for an empty sprite.
    void CreatePacketCloseButton(const std::string& sheet, const std::string& sprite, CVec2 position,
                                 CBasePositionableObject* parent);
    // The body text in white, wrapped at the width, moved by the offset and 40 points up.
    void CreateMovedBodyText(const std::string& text, float width, CVec2 offset);
    // The promoted game (its app number) viewed or clicked, with this game's app and SKU numbers
    // and the device's id; without a device id nothing is sent (logged).
    static void SendAttribution(REDuzeduzezur::CrossPromoAction action, const std::string& type,
                                int32_t targetAppID);
    // Opens the address through the system; what the system makes of it is not checked.
    static void OpenAddress(const std::string& url);
    // Closes the popup and drops the frame's touches and keys, so that the press reaches nothing
    // beneath.
    void CloseAndResetInput();
    virtual void PressClose() { CloseAndResetInput(); }
};
