#include "platform/desktop/DesktopMessageBoxes.h"

#include "platform/ApplicationTitle.h"

#include <QAbstractButton>
#include <QApplication>

namespace platform {

namespace {

QMessageBox::StandardButton standardButton(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Abort:
        return QMessageBox::Abort;
    case Answer::Retry:
        return QMessageBox::Retry;
    case Answer::Ignore:
        return QMessageBox::Ignore;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(int style) {
    switch (style & mb::IconMask) {
    case mb::Critical:
        return QMessageBox::Critical;
    case mb::Question:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The answer a box gives when closed by its title bar or Escape.
Answer escapeAnswer(int style) {
    const auto buttons = buttonsOf(style);
    for (Answer a : {Answer::Cancel, Answer::No})
        if (std::find(buttons.begin(), buttons.end(), a) != buttons.end())
            return a;
    return buttons.size() == 1 ? buttons.front() : buttons.back();
}

} // namespace

std::unique_ptr<QMessageBox> DesktopMessageBoxes::build(const std::string& text, int style, const std::string& title,
                                                        QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QString::fromStdString(title.empty() ? std::string(kApplicationTitle) : title));
    QString body = QString::fromStdString(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setText(body);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(iconOf(style));
    const auto buttons = buttonsOf(style);
    QMessageBox::StandardButtons set;
    for (Answer a : buttons)
        set |= standardButton(a);
    box->setStandardButtons(set);
    const size_t defaultIndex = (style & mb::DefaultButton3) ? 2 : (style & mb::DefaultButton2) ? 1 : 0;
    box->setDefaultButton(standardButton(buttons[std::min(defaultIndex, buttons.size() - 1)]));
    box->setEscapeButton(standardButton(escapeAnswer(style)));
    return box;
}

Answer DesktopMessageBoxes::answerFor(QAbstractButton* clicked, const QMessageBox& box, int style) {
    for (Answer a : buttonsOf(style))
        if (clicked && box.button(standardButton(a)) == clicked)
            return a;
    return escapeAnswer(style);
}

Answer DesktopMessageBoxes::show(const std::string& text, int style, const std::string& title) {
    auto box = build(text, style, title, QApplication::activeWindow());
    box->exec();
    return answerFor(box->clickedButton(), *box, style);
}

} // namespace platform
