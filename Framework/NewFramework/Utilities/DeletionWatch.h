#pragma once

class CDeletionWatch;

// An object that calls out of its own update (sends an event, calls a delegate) may be deleted
// by the code it calls. It derives from this, and keeps a CDeletionWatch on the stack across
// each call so it can stop before touching itself again. Nothing is allocated.
class CWatchedForDeletion
{
public:
    CWatchedForDeletion() = default;
    // A copy is another object: the watches stay with the original.
    CWatchedForDeletion(const CWatchedForDeletion&) {}
    CWatchedForDeletion& operator=(const CWatchedForDeletion&) { return *this; }

protected:
    ~CWatchedForDeletion();

private:
    friend class CDeletionWatch;
    CDeletionWatch* m_watches = nullptr;
};

class CDeletionWatch
{
public:
    explicit CDeletionWatch(CWatchedForDeletion& object) : m_object(&object), m_next(object.m_watches)
    {
        object.m_watches = this;
    }
    ~CDeletionWatch()
    {
        if (!m_object)
            return;
        CDeletionWatch** link = &m_object->m_watches;
        while (*link && *link != this)
            link = &(*link)->m_next;
        if (*link)
            *link = m_next;
    }
    CDeletionWatch(const CDeletionWatch&) = delete;
    CDeletionWatch& operator=(const CDeletionWatch&) = delete;

    bool IsDeleted() const { return m_object == nullptr; }

private:
    friend class CWatchedForDeletion;
    CWatchedForDeletion* m_object;
    CDeletionWatch* m_next;
};

inline CWatchedForDeletion::~CWatchedForDeletion()
{
    for (CDeletionWatch* watch = m_watches; watch; watch = watch->m_next)
        watch->m_object = nullptr;
}
