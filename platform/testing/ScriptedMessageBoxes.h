#pragma once

#include "platform/MessageBoxes.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform::testing {

// Message boxes for tests: records every box shown and answers from a queue; with the queue empty it answers
// with the style's first button (OK, Yes, Abort, Retry), as a user pressing Enter on the first button would.
//
//     ScriptedMessageBoxes boxes;
//     boxes.queueAnswer(Answer::No);
//     ... code under test shows a YesNo box and gets No ...
//     EXPECT_EQ(boxes.last().text, "...");
class ScriptedMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        std::string text;
        int style = 0;
        std::string title; // as passed: empty when the caller gave none
    };

    void queueAnswer(Answer answer) { m_answers.push_back(answer); }
    // Called while the box is "up", before it answers (to look at windows in that moment).
    void setOnShow(std::function<void(const Shown&)> onShow) { m_onShow = std::move(onShow); }

    Answer show(const std::string& text, int style = mb::Ok, const std::string& title = {}) override {
        m_shown.push_back({text, style, title});
        if (m_onShow)
            m_onShow(m_shown.back());
        if (m_answers.empty())
            return buttonsOf(style).front();
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    const std::vector<Shown>& shown() const { return m_shown; }
    size_t count() const { return m_shown.size(); }
    // The box shown last; call only when count() > 0.
    const Shown& last() const { return m_shown.back(); }
    size_t pendingAnswers() const { return m_answers.size(); }
    void clear() {
        m_shown.clear();
        m_answers.clear();
    }

private:
    std::vector<Shown> m_shown;
    std::deque<Answer> m_answers;
    std::function<void(const Shown&)> m_onShow;
};

} // namespace platform::testing
