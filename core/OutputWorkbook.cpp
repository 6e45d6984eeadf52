/*
 * Chooses a free path for a merge's output workbook and copies a starting file onto it. Both
 * makers build a time-stamped name, let freeOutputPath find an unused variant of it in the work
 * folder, and hand that path to copyNew. They differ in what is copied: file1000 takes a template
 * picked by the spreadsheet version, file1001 takes the first listed file. Each also stores the
 * path in the process-wide OutputState before it copies.
 */
#include "core/OutputWorkbook.h"

#include "core/Tolerant.h"
#include "core/WorkingFolders.h"
#include "spreadsheet/Application.h"

#include <cstdio>
#include <system_error>

namespace core {

namespace {
std::tm localTimeOf(const std::optional<std::time_t>& now) {
    const std::time_t t = now ? *now : std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// The folder the output goes to, made when it is missing (no scan has run yet, or it was removed since), so that a
// merge never ends without its workbook for want of a folder.
std::filesystem::path workFolderOf(const OutputOptions& options) {
    // An empty setting selects the default folder, which createWorkingFolders makes together with
    // its parent.
    if (options.workFolder.empty()) {
        createWorkingFolders();
        return defaultWorkFolder();
    }
    // The error is dropped on purpose of the signature: a folder that could not be made shows up
    // later as a failed copy.
    std::error_code ec;
    std::filesystem::create_directories(options.workFolder, ec);
    return options.workFolder;
}

bool pathTaken(const std::filesystem::path& p) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as taken.
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Copies without ever replacing: fails when the target appeared meanwhile.
bool copyNew(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(from, ec))
        return false;
    // With copy_options::none an existing target is an error, which covers a file created between
    // the search for a free path and this copy.
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec) && !ec;
}
} // namespace

OutputState& outputState() {
    static OutputState state;
    return state;
}

std::string extensionForVersion(int excelVersion) {
    return excelVersion >= 12 ? ".xlsx" : ".xls";
}

int wholeVersion(const std::string& versionText) {
    int v = 0;
    for (char ch : versionText) {
        // The size test keeps the multiplication below within int: v is at most 100000 when a
        // digit is added, so it ends at 1000009 or less.
        if (ch < '0' || ch > '9' || v > 100000)
            break;
        v = v * 10 + (ch - '0');
    }
    return v;
}

std::string timestampedWorkbookName(const std::tm& t, const std::string& extension) {
    // Eight digits and the terminating zero fit; each value is reduced to two digits first.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d", t.tm_mday % 100, (t.tm_mon + 1) % 100, t.tm_hour % 100,
                  t.tm_sec % 100);
    return "ZORVA" + std::string(digits) + extension;
}

// Names carry no minutes, so runs at 09:41:07 and 09:52:07 on one day ask for the same name; the
// second gets "ZORVA05030907(2).xlsx".
std::filesystem::path freeOutputPath(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::path candidate = folder / name;
    if (!pathTaken(candidate))
        return candidate;
    const std::filesystem::path n(name);
    const std::string stem = n.stem().string();
    const std::string ext = n.extension().string();
    for (int i = 2;; ++i) {
        candidate = folder / (stem + "(" + std::to_string(i) + ")" + ext);
        if (!pathTaken(candidate))
            return candidate;
    }
}

OutputResult file1000(const OutputOptions& options) {
    OutputState& state = outputState();
    {
        // The instance serves only to tell the version; it is let go without quitting.
        std::shared_ptr<spreadsheet::Application> app = spreadsheet::Application::create();
        state.excelVersion = wholeVersion(app->version());
        tolerant([&] { app->setVisible(false); });
    }
    const std::string ext = extensionForVersion(state.excelVersion);
    const std::filesystem::path target =
        freeOutputPath(workFolderOf(options), timestampedWorkbookName(localTimeOf(options.now), ext));
    // Stored before the copy, so the path is known to later steps even when copyNew fails.
    state.mergedWorkbookPath = target.string();
    OutputResult result;
    result.path = state.mergedWorkbookPath;
    result.ok = copyNew(options.programFolder / ("test00" + ext), target);
    return result;
}

OutputResult file1001(const std::vector<std::string>& listedPaths, const OutputOptions& options, bool english) {
    OutputResult result;
    if (listedPaths.empty()) {
        result.message = english ? "No file is listed! Please add the files to merge first!"
                                 : "没有选择要合并的文件！请先添加文件！";
        return result;
    }
    std::string ext = ".xls";
    for (const std::string& p : listedPaths) {
        if (p.find(".XLSX") != std::string::npos || p.find(".xlsx") != std::string::npos) {
            ext = ".xlsx";
            break;
        }
    }
    const std::filesystem::path target =
        freeOutputPath(workFolderOf(options), timestampedWorkbookName(localTimeOf(options.now), ext));
    outputState().mergedWorkbookPath = target.string();
    result.path = target.string();
    // front() is valid here because an empty list has already returned.
    result.ok = copyNew(listedPaths.front(), target);
    if (!result.ok) {
        result.message = english ? "The first file cannot be copied: " + listedPaths.front()
                                 : "第一个文件无法复制：" + listedPaths.front();
    }
    return result;
}

std::filesystem::path programFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The link is read from Linux's /proc; if that fails, the current directory stands in.
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

} // namespace core
