#pragma once

#include <algorithm>
#include <vector>

namespace hv {

// The live objects of one kind that share an owner; the current one is the newest still alive. So
// a fresh object built to take over from the current one, and thrown away when its load fails,
// leaves the current one in place.
template <class T>
class TNewestOf {
public:
    void Enter(T* object) { Live.push_back(object); }
    void Leave(T* object) { Live.erase(std::remove(Live.begin(), Live.end(), object), Live.end()); }
    T* Current() const { return Live.empty() ? nullptr : Live.back(); }

private:
    std::vector<T*> Live;
};

// The process-wide "open game / panel" references the windows use: objects register on
// construction and leave on destruction.
template <class T>
class TNewestInstance {
public:
    static void Enter(T* object) { Live().Enter(object); }
    static void Leave(T* object) { Live().Leave(object); }
    static T* Current() { return Live().Current(); }

private:
    static TNewestOf<T>& Live()
    {
        static TNewestOf<T> live;
        return live;
    }
};

}  // namespace hv
