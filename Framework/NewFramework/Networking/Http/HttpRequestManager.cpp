/*
 * Hands out request ids from an atomic counter that wraps from 0xFFFFFFFF to 1.
 */
#include "Networking/Http/HttpRequestManager.h"

int32_t CHttpRequestIdSequence::Next()
{
    uint32_t id = m_next.load();
    while (!m_next.compare_exchange_weak(id, id == 0xFFFFFFFFu ? 1u : id + 1u))
    {
    }
    return static_cast<int32_t>(id);
}
