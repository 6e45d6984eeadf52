#include "platform/Processes.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

bool equalWithoutCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string fileNameOf(std::string path) {
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first bytes of a small /proc file; bounded, since such files are not regular in size.
std::string readHead(const std::filesystem::path& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

std::string executableName(const std::filesystem::path& dir) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink(dir / "exe", ec);
    if (!ec && !target.empty())
        return fileNameOf(target.string());
    std::string cmdline = readHead(dir / "cmdline", 4096);
    cmdline = cmdline.substr(0, cmdline.find('\0'));
    if (!cmdline.empty())
        return fileNameOf(cmdline);
    std::string comm = readHead(dir / "comm", 256);
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0'))
        comm.pop_back();
    return comm;
}

bool parsePid(const std::string& text, int& pid) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    pid = std::stoi(text);
    return true;
}

} // namespace

std::vector<ProcessEntry> SystemProcessTable::snapshot() {
    std::vector<ProcessEntry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(m_root, ec);
    if (ec)
        return entries;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        int pid = 0;
        if (!parsePid(it->path().filename().string(), pid) || pid <= 1)
            continue;
        std::string name = executableName(it->path());
        if (!name.empty())
            entries.push_back({pid, std::move(name)});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return entries;
}

bool SystemProcessTable::terminate(int pid) {
    if (pid <= 1)
        return false;
    return ::kill(pid, SIGKILL) == 0;
}

int killProcessByName(ProcessTable& processes, std::string_view name) {
    for (const auto& entry : processes.snapshot()) {
        if (equalWithoutCase(entry.name, name)) {
            processes.terminate(entry.pid);
            return entry.pid;
        }
    }
    return 0;
}

} // namespace platform
