#include "AdServer/AdListener.h"

#include <algorithm>

IAdListener::IAdListener(AdListenerList* list) : m_list(list)
{
    if (m_list)
        m_list->push_back(this);
}

IAdListener::~IAdListener()
{
    if (m_list)
        std::erase(*m_list, this);
}
