#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One running process as a snapshot lists it: its id and its executable's file name ("EXCEL.EXE", "sleep").
struct ProcessEntry {
    int pid = 0;
    std::string name;
};

// The process snapshot and termination by process id.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
    // The running processes, ascending by id.
    virtual std::vector<ProcessEntry> snapshot() = 0;
    // Ends the process at once; false when it cannot be ended (gone, no permission, refused).
    virtual bool terminate(int pid) = 0;
};

// The processes of this system, read from /proc (or a tree laid out like it, for tests). The executable name is
// the file name of the link "exe" (without a " (deleted)" mark), else of the command line's first word, else the
// "comm" text. Process 1 is never listed, so that no call can end the system's first process.
class SystemProcessTable : public ProcessTable {
public:
    explicit SystemProcessTable(std::filesystem::path procRoot = "/proc") : m_root(std::move(procRoot)) {}
    std::vector<ProcessEntry> snapshot() override;
    // SIGKILL, as a termination that the process cannot refuse.
    bool terminate(int pid) override;

private:
    std::filesystem::path m_root;
};

// KillProcessByName: ends the first process of the snapshot whose executable name equals `name` without regard
// to case; nothing happens when none matches. Returns the id of the process it tried to end, 0 when none matched.
int killProcessByName(ProcessTable& processes, std::string_view name);

} // namespace platform
