#pragma once

#include "spreadsheet/FileFormats.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The data-access catalogue: what ADO with the ACE and Jet providers and an ADOX catalogue give the sheet-name
// scan, read from the workbook's outline (sheet names and defined names, never the cells). Failures throw
// spreadsheet::Error with the provider's message.
namespace platform::dataaccess {

inline constexpr const char* kAceProvider = "Microsoft.ACE.Oledb.12.0";
inline constexpr const char* kJetProvider = "Microsoft.Jet.Oledb.4.0";
inline constexpr const char* kNotExpectedFormat = "External table is not in the expected format.";

// The keys of a connection text that the providers read. Values keep their text; quotes around a value ('...' or
// "...") are removed.
struct ConnectionProperties {
    std::string provider;
    std::string dataSource;
    std::string extendedProperties;
};
// Splits a connection text into its keys (case-insensitive). A value ends at the ";" that starts the next known
// key, so a path may hold ";".
ConnectionProperties parseConnectionText(std::string_view text);

// A worksheet's table name: name + "$", wrapped in apostrophes (inner ones doubled) when the name holds a character
// other than a letter, a digit or "_", or begins with a digit. Bytes of non-ASCII characters count as letters.
std::string sheetTableName(std::string_view sheetName);
// Every table of an outline: the worksheets, each sheet-scoped name as sheet + "$" + name (the "_xlnm." prefix of
// built-in names removed, quoted like the sheet), each workbook-scoped name alone; ordered by name without regard
// to case.
std::vector<std::string> tableNames(const spreadsheet::WorkbookOutline& outline);

class Connection {
public:
    // Connection.Open: takes the provider and Data Source of the text and reads the workbook's outline. ACE with
    // "Excel 12.0" reads xlsx, xlsm and xls content; "Excel 8.0" (Jet, or ACE) reads only xls content. Throws
    // spreadsheet::Error otherwise.
    void open(const std::string& connectionText);
    void close();
    bool isOpen() const { return m_open; }
    const std::filesystem::path& dataSource() const { return m_dataSource; }
    const spreadsheet::WorkbookOutline& outline() const;

private:
    bool m_open = false;
    std::filesystem::path m_dataSource;
    spreadsheet::WorkbookOutline m_outline;
};

struct Table {
    std::string name;
};

class Catalog {
public:
    // ActiveConnection = connection; the connection must stay open while the tables are read.
    void setActiveConnection(const Connection& connection) { m_connection = &connection; }
    // Tables in the providers' order. Throws spreadsheet::Error without an open connection.
    std::vector<Table> tables() const;

private:
    const Connection* m_connection = nullptr;
};

} // namespace platform::dataaccess
