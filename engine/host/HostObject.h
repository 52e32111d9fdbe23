#pragma once
// What a local reference points at. A HostEnv makes these objects for the strings and
// classes it hands out and frees them when the reference is deleted; code outside the
// host-call layer only passes the pointers around.

#include <string>

namespace engine::host {

class HostObject {
public:
    virtual ~HostObject() = default;

protected:
    HostObject() = default;
};

class HostString final : public HostObject {
public:
    explicit HostString(std::string utf8) : _utf8(std::move(utf8)) {}
    const std::string& utf8() const { return _utf8; }

private:
    std::string _utf8;
};

class HostClass final : public HostObject {
public:
    explicit HostClass(std::string path) : _path(std::move(path)) {}
    // Slash form, "com/example/Wrapper".
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

using jobject = HostObject*;
using jstring = HostString*;
using jclass = HostClass*;

}  // namespace engine::host
