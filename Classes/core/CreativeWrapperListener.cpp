/*
 * Takes the host's report of a finished file copy, turns its path into a native string and hands
 * it to a handler that does nothing with it.
 */
#include "core/CreativeWrapperListener.h"

#include "host/HostHelper.h"

void CreativeWrapperListener::onCopyFileToSDSuccess(const std::string& /*path*/) {}

extern "C" void Java_com_razuroverez_wrapper_CreativeWrapper_onCopyFileToSDSuccess(engine::host::HostEnv* env,
                                                                                   engine::host::jclass /*cls*/,
                                                                                   engine::host::jstring path) {
    CreativeWrapperListener::onCopyFileToSDSuccess(engine::host::HostHelper::toNativeString(env, path));
}
