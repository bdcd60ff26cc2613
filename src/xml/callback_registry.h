// The parameter methods a driver answers through the parameter call: callbacks
// registered by method name (letter case significant), each working on the
// request's in/out text and answering a status code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace xml {

class TOCallback {
public:
    virtual ~TOCallback() = default;
    // Works on text in place and answers a status code.
    virtual int32_t Call(std::string &text) = 0;
};

// A callback that runs one handler method of an object it does not own.
template <typename Owner>
class TOMemberCallback : public TOCallback {
public:
    using Handler = int32_t (Owner::*)(std::string &text);

    TOMemberCallback(Owner *owner, Handler handler) : owner_(owner), handler_(handler) {}
    int32_t Call(std::string &text) override { return (owner_->*handler_)(text); }

private:
    Owner *owner_;
    Handler handler_;
};

class TOCallbackRegistry {
public:
    // Enters callback under name, releasing one registered before under that
    // name. A null callback is ignored.
    void Register(std::string_view name, std::unique_ptr<TOCallback> callback);
    // Runs the callback of that name on text and stores its answer in code.
    // False, with text and code unchanged, when no callback has the name.
    bool Invoke(std::string_view name, std::string &text, int32_t &code) const;

private:
    std::map<std::string, std::unique_ptr<TOCallback>, std::less<>> callbacks_;
};

}  // namespace xml
