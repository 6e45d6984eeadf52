#pragma once

#include "platform/Dialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace platform::testing {

// File dialogs and the folder browser for tests: each kind answers from its own queue and records how it was
// called; an empty queue answers "" (cancelled).
//
//     ScriptedFileDialogs dialogs;
//     dialogs.queueOpen(std::string("/in\0a.xls\0b.xls", 16)); // two files chosen in /in
//     dialogs.queueFolder("/data");
//     dialogs.queueSave("/out/result.xlsx");
class ScriptedFileDialogs : public FileDialogs {
public:
    struct SaveCall {
        std::string filter;
        std::string suggestedPath;
    };

    void queueOpen(std::string answer) { m_open.push_back(std::move(answer)); }
    void queueSave(std::string answer) { m_save.push_back(std::move(answer)); }
    void queueFolder(std::string answer) { m_folder.push_back(std::move(answer)); }

    std::string openFiles(const std::string& filter) override {
        m_openCalls.push_back(filter);
        return next(m_open);
    }
    std::string saveFile(const std::string& filter, const std::string& suggestedPath = {}) override {
        m_saveCalls.push_back({filter, suggestedPath});
        return next(m_save);
    }
    std::string browseForFolder(const std::string& title) override {
        m_folderCalls.push_back(title);
        return next(m_folder);
    }

    // The filters of the open dialogs, the calls of the save dialog, the titles of the folder browsers, in order.
    const std::vector<std::string>& openCalls() const { return m_openCalls; }
    const std::vector<SaveCall>& saveCalls() const { return m_saveCalls; }
    const std::vector<std::string>& folderCalls() const { return m_folderCalls; }

private:
    static std::string next(std::deque<std::string>& queue) {
        if (queue.empty())
            return {};
        std::string answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }

    std::deque<std::string> m_open, m_save, m_folder;
    std::vector<std::string> m_openCalls;
    std::vector<SaveCall> m_saveCalls;
    std::vector<std::string> m_folderCalls;
};

} // namespace platform::testing
