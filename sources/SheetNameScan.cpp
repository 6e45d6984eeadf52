#include "sources/SheetNameScan.h"

#include "core/WorkingFolders.h"
#include "spreadsheet/Error.h"

#include <unordered_set>

namespace sources {

std::string aceConnectionText(const std::string& path) {
    return "provider=Microsoft.ACE.Oledb.12.0;Data Source=" + path + ";Extended Properties=\"Excel 12.0;HDR=YES\";";
}

std::string jetConnectionText(const std::string& path) {
    return "Provider=Microsoft.Jet.Oledb.4.0;Extended Properties='Excel 8.0;HDR=YES';Data Source=" + path;
}

std::string connectionTextFor(const std::string& path) {
    const std::string_view tail = path.size() >= 4 ? std::string_view(path).substr(path.size() - 4) : "";
    return tail == "xlsx" || tail == "XLSX" ? aceConnectionText(path) : jetConnectionText(path);
}

bool hasSpreadsheetExtensionText(std::string_view path) {
    for (const char* text : {".xls", ".xlsx", ".XLS", ".XLSX", ".csv", ".CSV"}) {
        if (path.find(text) != std::string_view::npos)
            return true;
    }
    return false;
}

std::optional<std::string> sheetNameOfTable(std::string_view tableName) {
    std::string name;
    if (tableName.size() >= 2 && tableName.front() == '\'' && tableName.back() == '\'') {
        const std::string_view inner = tableName.substr(1, tableName.size() - 2);
        for (size_t i = 0; i < inner.size(); ++i) {
            name += inner[i];
            if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'')
                ++i;
        }
    } else {
        name = tableName;
    }
    if (name.size() < 2 || name.back() != '$')
        return std::nullopt;
    name.pop_back();
    return name;
}

std::string fileCountText(size_t count) {
    return "共选择-" + std::to_string(count) + "-文件";
}

ScanResult mmmfile(FileList& list, const SheetNameReaders& readers) {
    core::createWorkingFolders();

    list.tickAll();
    list.removeIf([](const FileRow& row) { return !hasSpreadsheetExtensionText(row.path); });

    ScanResult result;
    std::unordered_set<std::string> listed;
    auto add = [&](const std::string& name) {
        if (listed.insert(name).second)
            result.sheetNames.push_back(name);
    };

    if (!list.empty() && readers.worksheetNames) {
        try {
            for (const auto& name : readers.worksheetNames(list.row(0).path))
                add(name);
        } catch (const spreadsheet::Error&) {
            // The first file cannot be opened: only its worksheet names are lost.
        }
    }

    if (readers.tableNames) {
        for (const auto& row : list.rows()) {
            std::vector<std::string> tables;
            try {
                tables = readers.tableNames(connectionTextFor(row.path));
            } catch (const spreadsheet::Error&) {
                continue;
            }
            for (const auto& table : tables) {
                if (auto sheet = sheetNameOfTable(table))
                    add(*sheet);
            }
        }
    }

    result.fileCountText = fileCountText(list.size());
    return result;
}

} // namespace sources
