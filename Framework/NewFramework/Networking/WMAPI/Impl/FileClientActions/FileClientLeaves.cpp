/*
 * Carries out the steps of a file transfer that send no request: reporting the result, setting the
 * local copy's suffix, and asking for and applying a conflict decision. The leaves share the
 * transfer's blackboard, where the suffix and the decision left by one step steer the later ones.
 * A leaf that resumes the transfer does so as its last act, because that call can retire the
 * transfer and destroy both the blackboard and the leaf.
 */
#include "Networking/WMAPI/Impl/FileClientActions/FileClientLeaves.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/Digests.h"
#include "Utilities/Logger.h"

using namespace BehaviourTree;

namespace
{
SWMFileClientBlackboard& FileBlackboard(IBlackboard* blackboard)
{
    return *static_cast<SWMFileClientBlackboard*>(blackboard);
}
} // namespace

void BA_FileClientCallback::Start(IBlackboard* blackboard)
{
    nodeState = NODE_RUNNING;
    SWMFileClientBlackboard& board = FileBlackboard(blackboard);
    // The error pointer aims into the blackboard, so the caller may not keep it beyond the
    // transfer. An upload of the same file started from this callback is queued, because the
    // transfer is still registered.
    if (callback)
        callback(board.response.success, board.storagePath, board.filename + board.appendSuffix,
                 board.error.code != kWMErrorNone ? &board.error : nullptr);
    nodeState = NODE_SUCCESS;
    WMFileClientImpl::ResumeTransfer(board);
}

void BA_SetAppendFileSavePath::Start(IBlackboard* blackboard)
{
    nodeState = NODE_RUNNING;
    SWMFileClientBlackboard& board = FileBlackboard(blackboard);
    board.appendSuffix = suffix;
    nodeState = NODE_SUCCESS;
    WMFileClientImpl::ResumeTransfer(board);
}

void BA_ConflictedFileCallback::Start(IBlackboard* blackboard)
{
    nodeState = NODE_RUNNING;
    SWMFileClientBlackboard& board = FileBlackboard(blackboard);
    if (!m_Callback)
    {
        board.error = WMError(kWMErrorNoConflictCallback, "BA_ConflictedFileCallback::m_Callback should not be null",
                              std::string(), std::string(), -1);
        nodeState = NODE_FAILURE;
    }
    else
    {
        // The wait and the running state come before the call, because the caller may decide
        // inside the callback and Resolve accepts a decision only when it finds both.
        m_pWait = std::make_shared<SWait>(SWait{this, &board});
        WMConflictResolveFunction_t resolve = [tree = board.tree, wait = std::weak_ptr<SWait>(m_pWait)](
                                                  WMConflictResolutionType resolution)
        { Resolve(tree, wait, resolution); };
        m_Callback(board.storagePath, board.filename + ".mine", board.filename + board.appendSuffix, resolve);
    }
    WMFileClientImpl::ResumeTransfer(board);
}

void BA_ConflictedFileCallback::Resolve(const std::weak_ptr<Action>& tree, const std::weak_ptr<SWait>& wait,
                                        WMConflictResolutionType resolution)
{
    // The tree first: while it lives, so do its nodes and the wait they own.
    const std::shared_ptr<Action> root = tree.lock();
    const std::shared_ptr<SWait> waiting = root ? wait.lock() : nullptr;
    if (!waiting || waiting->action->nodeState != NODE_RUNNING)
    {
        SKY_LOG("File conflict: a decision (%d) came after the transfer had one or had ended; ignored",
                static_cast<int32_t>(resolution));
        return;
    }
    BA_ConflictedFileCallback& action = *waiting->action;
    SWMFileClientBlackboard& board = *waiting->blackboard;
    // Ends the wait, so that a later call of the same resolve function finds an expired pointer.
    action.m_pWait.reset();
    board.resolution = resolution;
    action.nodeState = NODE_SUCCESS;
    board.client->RunTree(*root, board);
}

void BA_ResolveConflict::Start(IBlackboard* blackboard)
{
    nodeState = NODE_RUNNING;
    SWMFileClientBlackboard& board = FileBlackboard(blackboard);
    const std::string localPath = board.GetKey();
    // The suffix must be set by now: with an empty one both paths would be equal and RESOLVE_MINE
    // would delete the local file.
    const std::string serverPath = localPath + board.appendSuffix;
    CFilePolicy& cache = m_pFileIO->CachePolicy;
    switch (board.resolution)
    {
    case RESOLVE_MINE:
        nodeState = NODE_SUCCESS;
        if (m_pFileIO->FileExists(serverPath, cache))
            m_pFileIO->FileDelete(serverPath, cache);
        break;
    case RESOLVE_THEIRS:
        // The record is changed only after the move succeeded, so a failed move leaves the old tag
        // beside the old file.
        if (m_pFileIO->FileExists(serverPath, cache) &&
            m_pFileIO->ReplaceFile(serverPath, localPath, cache, IFile::WRITE_NO_SYNC).status == FILEIO_SUCCESS)
            board.client->RecordCacheEntry(localPath, board.response.etag,
                                           GetSaltedMD5Hex(board.response.content));
        nodeState = NODE_SUCCESS;
        break;
    default:
        board.error = WMError(kWMErrorConflictUnresolved, "File conflict has not been resolved", std::string(),
                              std::string(), -1);
        nodeState = NODE_FAILURE;
        break;
    }
    WMFileClientImpl::ResumeTransfer(board);
}

void BA_CheckResolutionMode::Start(IBlackboard* blackboard)
{
    // In the upload tree this stands before the second upload, so a decision for the server copy
    // ends that sequence without sending anything.
    nodeState = FileBlackboard(blackboard).resolution == mode ? NODE_SUCCESS : NODE_FAILURE;
}
