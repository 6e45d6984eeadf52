#include "platform/Processes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::killProcessByName;
using platform::ProcessEntry;
using platform::SystemProcessTable;

namespace {

class RecordingTable : public platform::ProcessTable {
public:
    explicit RecordingTable(std::vector<ProcessEntry> entries) : m_entries(std::move(entries)) {}
    std::vector<ProcessEntry> snapshot() override { return m_entries; }
    bool terminate(int pid) override {
        terminated.push_back(pid);
        std::erase_if(m_entries, [&](const ProcessEntry& e) { return e.pid == pid; });
        return true;
    }
    std::vector<int> terminated;

private:
    std::vector<ProcessEntry> m_entries;
};

fs::path scratch(const std::string& name) {
    auto dir = fs::temp_directory_path() / ("sw_proc_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(ProcessesTest, KillByNameEndsTheFirstMatchOnlyWithoutRegardToCase) {
    RecordingTable table({{10, "bash"}, {20, "EXCEL.EXE"}, {30, "excel.exe"}, {40, "Excel.exe.bak"}});
    EXPECT_EQ(killProcessByName(table, "excel.exe"), 20);
    EXPECT_EQ(table.terminated, std::vector<int>{20});
    EXPECT_EQ(killProcessByName(table, "EXCEL.exe"), 30);
    EXPECT_EQ(killProcessByName(table, "EXCEL.exe"), 0);
    EXPECT_EQ(table.terminated, (std::vector<int>{20, 30}));
}

TEST(ProcessesTest, SnapshotReadsExecutableNamesFromAProcTree) {
    const auto root = scratch("tree");
    const auto proc = [&](const std::string& pid) {
        fs::create_directories(root / pid);
        return root / pid;
    };
    fs::create_symlink("/opt/office/EXCEL.EXE", proc("300") / "exe");
    fs::create_symlink("/usr/bin/tool (deleted)", proc("25") / "exe");
    std::ofstream(proc("4000") / "cmdline", std::ios::binary) << std::string("/usr/bin/python3\0-c\0x", 22);
    std::ofstream(proc("77") / "comm") << "kworker/0:1\n";
    std::ofstream(proc("1") / "comm") << "init\n";
    std::ofstream(proc("self") / "comm") << "me\n";
    proc("500"); // a process that vanished: nothing to read
    SystemProcessTable table(root);
    const auto entries = table.snapshot();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].pid, 25);
    EXPECT_EQ(entries[0].name, "tool");
    EXPECT_EQ(entries[1].pid, 77);
    EXPECT_EQ(entries[1].name, "kworker/0:1");
    EXPECT_EQ(entries[2].pid, 300);
    EXPECT_EQ(entries[2].name, "EXCEL.EXE");
    EXPECT_EQ(entries[3].pid, 4000);
    EXPECT_EQ(entries[3].name, "python3");
    EXPECT_TRUE(SystemProcessTable(root / "missing").snapshot().empty());
    fs::remove_all(root);
}

// A child running a copy of sleep under a name no other process has is found and ended by its name.
TEST(ProcessesTest, EndsARealProcessByItsExecutableName) {
    const auto dir = scratch("real");
    const std::string name = "SwVictim" + std::to_string(::getpid());
    const fs::path exe = dir / name;
    std::error_code ec;
    fs::copy_file("/bin/sleep", exe, ec);
    if (ec)
        GTEST_SKIP() << "no /bin/sleep to copy";
    fs::permissions(exe, fs::perms::owner_all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(exe.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    SystemProcessTable table;
    bool listed = false;
    for (int attempt = 0; attempt < 200 && !listed; ++attempt) {
        for (const auto& e : table.snapshot())
            listed = listed || (e.pid == child && e.name == name);
        if (!listed)
            ::usleep(10000);
    }
    ASSERT_TRUE(listed);
    EXPECT_EQ(killProcessByName(table, "swvictim" + std::to_string(::getpid())), child);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_FALSE(table.terminate(1));
    fs::remove_all(dir);
}
