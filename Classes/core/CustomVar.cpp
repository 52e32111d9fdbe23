/*
 * Reads and writes the interface language straight through to the key-value store; 1 is read when
 * nothing is stored.
 */
#include "core/CustomVar.h"

#include "storage/UserDefault.h"

const char* const CustomVar::VAR_LANGUAGE = "LANGUAGE";
int CustomVar::page = 1;

int CustomVar::getLanguage() { return engine::UserDefault::getInstance()->getIntegerForKey(VAR_LANGUAGE, 1); }

void CustomVar::setLanguage(int language) {
    engine::UserDefault::getInstance()->setIntegerForKey(VAR_LANGUAGE, language);
}
