/*
 * Keeps raw pointers in the order they were added and passes each tick to them in that order,
 * while derived classes supply the drawing.
 */
#pragma once

#include <algorithm>
#include <vector>

class CGameSystemPointers;
struct GameTime;

// The game's owned-object list: deletes its objects when cleared or destroyed.
template <typename ObjectPtr> class ObjectManager
{
public:
    ObjectManager() = default;
    // Virtual dispatch no longer reaches a derived Clear here, so the non-virtual helper does the
    // deleting.
    virtual ~ObjectManager() { ClearObjects(); }
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    // Ownership passes to the list. Adding one pointer twice would make ClearObjects delete it
    // twice.
    virtual void Add(ObjectPtr object) { Objects.push_back(object); }
    // Takes the object out of the list without deleting it.
    virtual void Remove(ObjectPtr object)
    {
        const auto found = std::find(Objects.begin(), Objects.end(), object);
        if (found != Objects.end())
            Objects.erase(found);
    }
    virtual void Clear() { ClearObjects(); }
    virtual void Process(const GameTime& time)
    {
        // An object's Process must not add or remove entries, which could invalidate this loop's
        // iterators.
        for (ObjectPtr object : Objects)
            object->Process(time);
    }
    virtual void Draw() = 0;
    void SetSystemPointers(CGameSystemPointers* pointers) { SystemPointers = pointers; }

    const std::vector<ObjectPtr>& GetObjects() const { return Objects; }

protected:
    void ClearObjects()
    {
        for (ObjectPtr object : Objects)
            delete object;
        Objects.clear();
    }

    std::vector<ObjectPtr> Objects;
    CGameSystemPointers* SystemPointers = nullptr;
};
