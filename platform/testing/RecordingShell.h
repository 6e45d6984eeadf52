#pragma once

#include "platform/Dialogs.h"

#include <string>
#include <vector>

namespace platform::testing {

// Shell open for tests: records every target, opens nothing.
class RecordingShell : public Shell {
public:
    void open(const std::string& target) override { m_opened.push_back(target); }
    const std::vector<std::string>& opened() const { return m_opened; }

private:
    std::vector<std::string> m_opened;
};

} // namespace platform::testing
