#pragma once

#include <algorithm>
#include <vector>

// The global "open game / panel / layout" references. Objects register on construction and leave on
// destruction; the current one is the newest that is still alive. So a fresh game built to take
// over from the open one, and thrown away when its load fails, leaves the open one current.
namespace hv {

template <class T>
class TNewestInstance {
public:
    static void Enter(T* object) { Live().push_back(object); }
    static void Leave(T* object)
    {
        auto& live = Live();
        live.erase(std::remove(live.begin(), live.end(), object), live.end());
    }
    static T* Current() { return Live().empty() ? nullptr : Live().back(); }

private:
    static std::vector<T*>& Live()
    {
        static std::vector<T*> live;
        return live;
    }
};

}  // namespace hv
