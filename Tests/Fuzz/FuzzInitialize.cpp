// Shared by every fuzz target: nothing is logged, since each bad input would print its lines.
#include "Utilities/Logger.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLogger::GetInstance()->RemoveAllOutputs();
    return 0;
}
