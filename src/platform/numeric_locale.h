// NumericLocaleGuard: the C run-time's numeric locale is "C" for the guard's
// scope and restored on every exit. The readers parse numbers with their own
// locale-free conversions; the guard keeps any C run-time formatting inside
// a header read locale-neutral as well.
#pragma once

#include <string>

namespace platform {

class NumericLocaleGuard {
public:
    NumericLocaleGuard() { Start(); }
    ~NumericLocaleGuard() { End(); }
    NumericLocaleGuard(const NumericLocaleGuard &) = delete;
    NumericLocaleGuard &operator=(const NumericLocaleGuard &) = delete;

    void Start();
    void End();
    bool Active() const { return active_; }

private:
    bool active_ = false;
#ifdef _WIN32
    bool hasSaved_ = false;
    std::string saved_;          // name of the numeric locale in force before Start
    bool perThread_ = false;     // the run-time switched this thread to its own locale
    int previousThreadMode_ = 0; // the thread's locale mode before Start
#else
    void *savedHandle_ = nullptr;  // per-thread locale in force before Start
    void *numericC_ = nullptr;     // per-thread locale installed by Start
#endif
};

}  // namespace platform
