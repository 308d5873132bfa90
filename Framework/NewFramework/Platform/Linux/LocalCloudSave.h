#pragma once

#include "Networking/CloudSave/CloudSaveSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CMainThreadQueue;

// The cloud container of a desktop: a local folder, which the game on another machine may share
// (a synchronised or network folder), and whether the platform reports it. The document lives in
// "<container>/Documents/<name>".
//
// Initialise returns false and checks the container on a thread of its own ("Cloud Check"),
// which sets the available and initialised flags. From then on each update (every 5 s): the
// first one looks for the document, once per run; exactly one match (the document itself or one
// of its conflict copies "<name> (conflict...)") is opened and its bytes become the local copy,
// while none or several leave the document to the next save to create. Data handed to SaveData
// is kept and written at the next update, to a temporary file renamed into place; a failed write
// stays pending and is tried again at each update, and so is a failed open. The search's and the
// writes' completions come through the main thread's queue. Main thread, but for the check.
class CLocalCloudSave : public CCloudSaveSystem
{
public:
    static constexpr float UpdateInterval = 5.0f;
    static constexpr char ConflictMark[] = " (conflict";

    CLocalCloudSave(CBaseFileIO* fileIO, CMainThreadQueue& queue, std::string containerFolder,
                    bool available);
    // Waits for the check.
    ~CLocalCloudSave() override;

    bool Initialise(void* context) override;
    // Waits for the check and forgets the document and the pending copy; true only when the cloud
    // was unavailable.
    bool Shutdown() override;
    void Update() override;
    // False while the cloud is unavailable or a save is under way, else the data replaces the
    // pending copy; true only when the document is open, so that the copy is saved at the next
    // update.
    bool SaveData(const void* bytes, int32_t size) override;
    // While data handed over waits for its first write, or is being written; a write that failed
    // and waits for its retry does not count, so that nobody waits on a folder that refuses it.
    bool IsBusy() const override { return m_saving || (m_savePending && m_lastSaveSucceeded); }

    // Waits until the check Initialise started has set the flags (at once when none runs).
    void FinishCheck();
    std::string GetDocumentPath() const;
    bool IsDocumentOpen() const { return m_documentOpen; }
    bool IsSaving() const { return m_saving; }
    bool IsSavePending() const { return m_savePending; }

private:
    // The check's thread: whether "<container>/Documents" is there or can be made.
    void CheckContainer();
    // The document and its conflict copies, as the container holds them now.
    std::vector<std::string> FindDocuments() const;
    void StartQuery();
    void FinishQuery(const std::vector<std::string>& found);
    void OpenDocument(bool retry);
    void FinishOpen(bool success, bool retry);
    void SaveIfPending();
    void FinishSave(bool success);
    // Runs the step on the main thread's queue, unless this cloud is gone or shut down by then.
    void PostCompletion(std::function<void()> step);

    CMainThreadQueue& m_queue;
    const std::string m_container;
    const bool m_platformReports;
    std::thread m_check;
    bool m_queryStarted = false;
    bool m_reopenNeeded = false;
    std::string m_documentPath; // empty until a document is opened or created
    std::string m_pending;
    bool m_documentOpen = false;
    bool m_saving = false;
    bool m_savePending = false;
    bool m_lastSaveSucceeded = true;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
