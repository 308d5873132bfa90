#pragma once

// The engine's in-app store, as far as the game reads it so far: whether the player can buy.
// The platform store bridge builds on it.
class CStoreInterface
{
public:
    virtual ~CStoreInterface() = default;

    // True unless the store says purchases cannot be made; the game then pays rewards in zedezo
    // money twice over and hides its ways into the shops.
    bool m_bPurchasesEnabled = true;
};
