#pragma once

#include "platform/MessageBoxes.h"

#include <QMessageBox>

#include <memory>

namespace platform {

// Message boxes as QMessageBox: the buttons, icon and default button of the style number; the application's
// title when the caller gives none. The owner is the active window.
class DesktopMessageBoxes : public MessageBoxes {
public:
    Answer show(const std::string& text, int style = mb::Ok, const std::string& title = {}) override;

    // The box `show` runs, built but not shown.
    static std::unique_ptr<QMessageBox> build(const std::string& text, int style, const std::string& title,
                                              QWidget* parent = nullptr);
    // The answer for the button the user pressed; a box closed without a button gives its escape answer
    // (Cancel, No, or the only button).
    static Answer answerFor(QAbstractButton* clicked, const QMessageBox& box, int style);
};

} // namespace platform
