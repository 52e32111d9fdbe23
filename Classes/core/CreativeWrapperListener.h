#pragma once
// Receives the general wrapper's report that a file copy has finished.

#include <string>

#include "host/HostObject.h"

namespace engine::host {
class HostEnv;
}

class CreativeWrapperListener {
public:
    // Nothing waits for the copy, so there is nothing to do.
    static void onCopyFileToSDSuccess(const std::string& path);
};

// The native method "onCopyFileToSDSuccess" (one String, no result) of the host class
// com/razuroverez/wrapper/CreativeWrapper. Any host thread may call it.
extern "C" void Java_com_razuroverez_wrapper_CreativeWrapper_onCopyFileToSDSuccess(engine::host::HostEnv* env,
                                                                                   engine::host::jclass cls,
                                                                                   engine::host::jstring path);
