#pragma once

namespace platform {

// The program's language for the texts chosen at the moment they are shown. Chinese at start; the main window
// switches it when the user chooses English (and back, for the texts chosen later). Read and written on the UI
// thread only.
void setLanguageEnglish(bool english);
bool languageIsEnglish();

} // namespace platform
