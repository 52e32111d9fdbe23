#pragma once
// Thrown by a host method to raise an exception on the host's side. The call that ran
// the method leaves it pending on the calling thread's HostEnv, where the caller must
// check for it and clear it before making another call.

#include <stdexcept>
#include <string>

namespace engine::host {

class HostException : public std::runtime_error {
public:
    explicit HostException(const std::string& message, std::string className = "java/lang/RuntimeException")
        : std::runtime_error(message), _className(std::move(className)) {}
    const std::string& className() const { return _className; }

private:
    std::string _className;
};

}  // namespace engine::host
