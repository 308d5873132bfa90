#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class CBaseFileIO;

// Keeps one save document of the player in cloud storage: it names the document, paces the back
// end's periodic work, feeds a local file into the cloud and keeps the cloud's copy as a local
// file of the same name in the documents folder. A back end derives from it and does the cloud
// work. The cloud counts as usable while the back end is both initialised and available.
class CCloudSaveSystem
{
public:
    explicit CCloudSaveSystem(CBaseFileIO* fileIO) : m_fileIO(fileIO) {}
    virtual ~CCloudSaveSystem() = default;
    CCloudSaveSystem(const CCloudSaveSystem&) = delete;
    CCloudSaveSystem& operator=(const CCloudSaveSystem&) = delete;

    virtual const std::string& GetName() const { return m_name; }
    // context: the game's registry.
    virtual bool Initialise(void* context) { return false; }
    virtual bool Shutdown() { return true; }
    virtual void Update() {}
    virtual bool SaveData(const void* bytes, int32_t size) { return false; }
    virtual bool IsBusy() const { return false; }
    virtual void Refresh() {}

    // Only the first call counts; a true result of Initialise makes the back end initialised.
    void Init(const std::string& name, void* context);
    // Runs Update once every interval of the summed steps, the first time at once.
    void Process(float dt);
    // Hands the whole documents file to the back end and keeps it as the local copy; nothing
    // happens before initialisation or for a missing or empty file.
    void ImportFile(const std::string& path);
    // The cloud's copy as the local file named after the document; replaced whole or not at all.
    bool WriteLocalCopy(const void* bytes, uint32_t size);
    // "" while both status words are 0, else "0x%x:0x%x".
    std::string GetStatusText() const;

    bool IsInitialised() const { return m_initialised; }
    bool IsAvailable() const { return m_available; }
    bool GetLastResult() const { return m_lastResult; }
    bool IsUsable() const { return m_initialised && m_available; }
    // The two words of the back end's last error (index 0 or 1); both 0 while there is none.
    uint32_t GetStatusWord(int32_t index) const { return m_statusWords[index & 1]; }

protected:
    // Set from the back end's own threads.
    std::atomic<bool> m_initialised{false};
    std::atomic<bool> m_available{false};
    float m_timer = 0.0f;
    std::string m_name;
    bool m_lastResult = false;
    uint32_t m_statusWords[2] = {0, 0};
    float m_interval = 0.0f;
    CBaseFileIO* m_fileIO;
};
