#pragma once

#include <memory>

class CApp;
class CBaseFileIO;
class CConnectionManager;
class CDebugXml;
class CEventManager;
class CFontManager;
class CGameCenterInterface;
class CInput;
class CLegacyNetConnectionManager;
class CLegacyNetworkQueue;
class CLoc;
class CMusicManager;
class CReplayKitInterface;
class CScreenManager;
class CSoundManager;
class CStoreInterface;
class CTextureLoader;
class CTextureManager;
class CTransitions;
class IHttpRequestManager;
class ScriptingSystem;

// The record of engine services. The application fills it; every screen holds a copy taken
// from its parent. Only the connection manager is shared-owned; the rest belong to CApp.
class IBasePointers
{
public:
    IBasePointers() = default;
    IBasePointers(const IBasePointers&) = default;
    IBasePointers& operator=(const IBasePointers&) = default;
    virtual ~IBasePointers() = default;

    void ClearPointers() { *this = IBasePointers(); }
    void CopyPointers(const IBasePointers& other) { *this = other; }

    CTextureManager* m_pTextureManager = nullptr;
    CTextureLoader* m_pTextureLoader = nullptr;
    CInput* m_pInput = nullptr;
    CApp* m_pApp = nullptr;
    CFontManager* m_pFontManager = nullptr;
    CBaseFileIO* m_pFileIO = nullptr;
    CScreenManager* m_pScreenManager = nullptr;
    CSoundManager* m_pSoundManager = nullptr;
    CMusicManager* m_pMusicManager = nullptr;
    CTransitions* m_pTransitions = nullptr;
    CStoreInterface* m_pStore = nullptr;
    CGameCenterInterface* m_pGameCenter = nullptr;
    CDebugXml* m_pDebugXml = nullptr;
    CLegacyNetworkQueue* m_pLegacyNetworkQueue = nullptr;
    CLegacyNetConnectionManager* m_pLegacyConnectionManager = nullptr;
    std::shared_ptr<CConnectionManager> m_pConnectionManager;
    CReplayKitInterface* m_pScreenRecorder = nullptr;
    IHttpRequestManager* m_pHttpRequestManager = nullptr;
    // Handed to the connection manager by address; the engine leaves it null.
    void* m_pConnectionSlot = nullptr;
    CLoc* m_pLoc = nullptr;
    CEventManager* m_pEventManager = nullptr;
    // The game's, set by its start-up.
    ScriptingSystem* m_pScriptingSystem = nullptr;
};
