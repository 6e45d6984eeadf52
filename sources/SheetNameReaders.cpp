#include "sources/SheetNameScan.h"

#include "platform/DataAccess.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/Error.h"

namespace sources {

namespace {

std::vector<std::string> readWorksheetNames(const std::string& path) {
    auto app = spreadsheet::Application::create();
    app->setVisible(false);
    std::vector<std::string> names;
    try {
        auto& book = app->workbooks().open(path, false);
        auto& sheets = book.worksheets();
        for (int i = 1; i <= sheets.count(); ++i)
            names.push_back(sheets.item(i).name());
        book.close(false);
    } catch (const spreadsheet::Error&) {
        app->quit();
        throw;
    }
    app->quit();
    return names;
}

std::vector<std::string> readTableNames(const std::string& connectionText) {
    platform::dataaccess::Connection connection;
    connection.open(connectionText);
    platform::dataaccess::Catalog catalog;
    catalog.setActiveConnection(connection);
    std::vector<std::string> names;
    for (const auto& table : catalog.tables())
        names.push_back(table.name);
    connection.close();
    return names;
}

} // namespace

SheetNameReaders engineReaders() {
    return {readWorksheetNames, readTableNames};
}

} // namespace sources
