/*
 * Checks that the language reads as 1 by default and that a stored 0 is kept.
 */
#include "core/CustomVar.h"

#include "core/GameFixture.h"
#include "storage/UserDefault.h"

namespace {

class CustomVarTest : public GameTest {};

TEST_F(CustomVarTest, LanguageDefaultsToEnglishAndIsStored) {
    EXPECT_EQ(CustomVar::getLanguage(), 1);
    CustomVar::setLanguage(0);
    // Dropping the instance makes the next read come from the stored file.
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(CustomVar::getLanguage(), 0);
    EXPECT_EQ(h->store().getIntegerForKey(CustomVar::VAR_LANGUAGE, 9), 0);
    EXPECT_STREQ(CustomVar::VAR_LANGUAGE, "LANGUAGE");
    EXPECT_EQ(CustomVar::page, 1);
}

}  // namespace
