#include "platform/Language.h"

namespace platform {

namespace {
bool g_english = false;
}

void setLanguageEnglish(bool english) {
    g_english = english;
}

bool languageIsEnglish() {
    return g_english;
}

} // namespace platform
