/*
 * Builds the one-page lesson in order: pictures on the panel, then the buttons, then the opening
 * that slides them in and starts the voice.
 */
#include "lessons/LessonSingleScene.h"

bool LessonSingleScene::build(const Content& content, const std::vector<Binding>& bindings, Hooks lessonHooks) {
    if (!beginLesson(content.lesson, std::move(lessonHooks))) return false;
    _content = &content;
    panel = addPanelAndItems(content.pictures, {}, itemSprites);
    finishLesson(bindings);
    playOpening();
    return true;
}

void LessonSingleScene::playOpening() {
    frozen = true;
    slideButtonsIn();
    playSound(_content->openingVoice, 0);
    // Runs before afterOpening, so a freeze set by this hook is lifted at once.
    if (hooks.opening) hooks.opening();
    afterOpening();
}
