#pragma once

#include <string>
#include <vector>

namespace platform {

// Message-box styles as the style number combines them: buttons in the low bits, icon in 16..64.
namespace mb {
inline constexpr int Ok = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;
inline constexpr int ButtonsMask = 0x0F;
inline constexpr int IconMask = 0xF0;
} // namespace mb

enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The buttons of a style, left to right. A button value outside the six sets means OK alone.
inline std::vector<Answer> buttonsOf(int style) {
    switch (style & mb::ButtonsMask) {
    case mb::OkCancel:
        return {Answer::Ok, Answer::Cancel};
    case mb::AbortRetryIgnore:
        return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case mb::YesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    case mb::YesNo:
        return {Answer::Yes, Answer::No};
    case mb::RetryCancel:
        return {Answer::Retry, Answer::Cancel};
    default:
        return {Answer::Ok};
    }
}

// Modal message boxes. `title` empty means the application's title.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual Answer show(const std::string& text, int style = mb::Ok, const std::string& title = {}) = 0;
};

} // namespace platform
