#pragma once

#include "Networking/WMAPI/WMError.h"
#include "Utilities/BehaviourTree.h"

#include <string>

// The blackboard of every web-API behaviour tree: the error of the transfer so far (code 0 while
// none).
struct SWMErrorBlackboard : public BehaviourTree::IBlackboard
{
    WMError error;
};

// The web-API manager's own blackboard. A file's header download records here what it found: the
// entity tag the cache holds for the file (empty without an entry), whether the local copy exists,
// and the entity tag of the reply.
struct SWMManagerBlackboard : public SWMErrorBlackboard
{
    std::string cachedETag;
    bool localFileExists = false;
    std::string replyETag;
};
