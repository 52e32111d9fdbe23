/*
 * Holds the pointer to the installed services, which this class does not own, and creates them
 * lazily.
 */
#include "base/Services.h"

#include <cstdlib>

#include "base/Log.h"

namespace engine {

namespace {
Services* g_services = nullptr;
void (*g_maker)() = nullptr;
}  // namespace

Services& Services::get() {
    // The maker returns nothing, so it must call install() itself; otherwise the check below
    // aborts.
    if (!g_services && g_maker) g_maker();
    if (!g_services) {
        log::engine("no running engine services");
        std::abort();
    }
    return *g_services;
}

void Services::install(Services* services) { g_services = services; }

void Services::setMaker(void (*maker)()) { g_maker = maker; }

}  // namespace engine
