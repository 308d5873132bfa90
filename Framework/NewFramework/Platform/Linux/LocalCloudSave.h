#pragma once

#include "Networking/CloudSave/CloudSaveSystem.h"

#include <string>

// The cloud container of a desktop: a local folder, which the game on another machine may share
// (a synchronised or network folder), and whose availability is a setting. The document lives
// in "<container>/Documents/<name>"; a copy that changed there reaches the local copy at the next
// update.
class CLocalCloudSave : public CCloudSaveSystem
{
public:
    static constexpr float UpdateInterval = 5.0f;

    CLocalCloudSave(CBaseFileIO* fileIO, std::string containerFolder, bool available);

    // Off makes the cloud unusable at once; on takes effect at the next update.
    void SetAvailable(bool available);
    std::string GetDocumentPath() const;

    bool Initialise(void* context) override;
    void Update() override;
    bool SaveData(const void* bytes, int32_t size) override;

private:
    void FetchDocument();

    std::string m_container;
    bool m_availableSetting;
    std::string m_lastSeen; // the document as last fetched or saved
};
