#pragma once

#include "spreadsheet/StringPool.h"
#include "spreadsheet/Style.h"
#include "spreadsheet/Worksheet.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

class Application;
class Workbook;

// One defined name. `refersTo` is the formula text without "=" ("Sheet1!$A$1:$B$2"); `scope` is the sheet the
// name is local to (Print_Area, Print_Titles, _FilterDatabase are), nullptr for a workbook-wide name.
struct DefinedName {
    std::string name; // as the file spells it: "_xlnm.Print_Titles" for built-in names
    std::string refersTo;
    const Worksheet* scope = nullptr;
    bool hidden = false;
};

// Workbook.Names: every defined name of the workbook, in file order.
class Names {
public:
    int count() const { return static_cast<int>(m_names.size()); }
    // 1-based, as the automation model counts.
    const DefinedName& item(int index) const;
    void add(DefinedName name);
    // Name.Delete of item `index` (1-based).
    void deleteItem(int index);
    // Deletes the name `name` (without regard to case) of scope `scope`; false when there is none.
    bool deleteName(std::string_view name, const Worksheet* scope);
    const std::vector<DefinedName>& all() const { return m_names; }

private:
    friend class Workbook;
    std::vector<DefinedName> m_names;
    Workbook* m_book = nullptr; // told of every change
};

// Workbook.Worksheets.
class Worksheets {
public:
    explicit Worksheets(Workbook& parent) : m_parent(&parent) {}
    int count() const { return static_cast<int>(m_sheets.size()); }
    // 1-based item; throws Error when out of range.
    Worksheet& item(int index);
    // Item by name, without regard to case; throws Error when there is none.
    Worksheet& item(std::string_view name);
    Worksheet* find(std::string_view name);
    // 1-based position of a sheet of this workbook.
    int indexOf(const Worksheet& sheet) const;
    // Worksheets.Add without arguments: a new empty sheet before the active sheet, made active.
    Worksheet& add();
    // Appends a sheet with the given name (loaders, new workbooks). Throws Error on an invalid or taken name.
    Worksheet& append(std::string_view name);
    // Inserts an already built sheet at 0-based `position` (sheet copies).
    Worksheet& insert(std::unique_ptr<Worksheet> sheet, int position);

private:
    friend class Workbook;
    Workbook* m_parent;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
};

// A workbook, as the automation model's Workbook object, and its model: sheets, styles, texts, names.
class Workbook {
public:
    // A detached workbook (not yet in an instance); `name` is its file name ("ZORVA01020304.xlsx").
    explicit Workbook(std::string name);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // A new workbook with sheets Sheet1..SheetN, the first active.
    static std::unique_ptr<Workbook> createNew(std::string name, int sheetCount);

    Application* application() const { return m_application; }

    // --- automation members ---
    const std::string& name() const { return m_name; }
    const std::filesystem::path& fullName() const { return m_path; }
    Worksheets& worksheets() { return m_worksheets; }
    const Worksheets& worksheets() const { return m_worksheets; }
    Names& names() { return m_names; }
    const Names& names() const { return m_names; }
    void activate();
    // Close(False): closed without saving. Close(True) saves first. The workbook object is gone afterwards.
    void close(bool saveChanges = false);

    Worksheet& activeSheet();
    const Worksheet& activeSheet() const;
    void setActiveSheet(Worksheet& sheet);

    // Saves as xlsx to the workbook's own path / to `path` (which becomes its path and name).
    void save();
    void saveAs(const std::filesystem::path& path);
    // False once the workbook was changed after its open or last save.
    bool saved() const { return m_saved; }
    void setSaved(bool saved) { m_saved = saved; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // --- model ---
    StyleTable& styles() { return m_styles; }
    const StyleTable& styles() const { return m_styles; }
    StringPool& strings() { return *m_strings; }
    const StringPool& strings() const { return *m_strings; }
    std::shared_ptr<StringPool> sharedStrings() const { return m_strings; }
    // A frozen copy of the style table for clipboard snapshots; reused while the table has not grown.
    std::shared_ptr<const StyleTable> styleSnapshot() const;

    // Raw theme part of an xlsx source, written back on save (colours by theme index depend on it); empty for
    // workbooks that came from elsewhere.
    const std::string& themeXml() const { return m_themeXml; }
    void setThemeXml(std::string xml) { m_themeXml = std::move(xml); }

    void setPath(const std::filesystem::path& path);
    void setApplication(Application* app) { m_application = app; }
    // Every change of cells, sheets or names raises the revision and clears `saved`.
    uint64_t revision() const { return m_revision; }
    void touch() {
        ++m_revision;
        m_saved = false;
    }
    // Highest N of every "Sheet<N>" name the workbook has had (for the names of new sheets).
    int& sheetNameCounter() { return m_sheetNameCounter; }

private:
    Application* m_application = nullptr;
    std::string m_name;
    std::filesystem::path m_path;
    Worksheets m_worksheets;
    Names m_names;
    StyleTable m_styles;
    std::shared_ptr<StringPool> m_strings;
    std::string m_themeXml;
    mutable std::shared_ptr<const StyleTable> m_styleSnapshot;
    Worksheet* m_active = nullptr;
    bool m_saved = true;
    bool m_readOnly = false;
    uint64_t m_revision = 0;
    int m_sheetNameCounter = 0;
};

// Sheet name rules: 1 to 31 characters (counted in UTF-16 units, as the spreadsheet counts), none of : \ / ? * [ ],
// no apostrophe first or last, not "History". Throws Error with the spreadsheet's message when invalid.
void checkSheetName(std::string_view name);
// The texts of the two refusals.
inline constexpr const char* kNameTakenMessage = "That name is already taken. Try a different one.";
inline constexpr const char* kInvalidNameMessage =
    "You typed an invalid name for a sheet or chart. Make sure that: the name that you type does not exceed 31 "
    "characters; the name does not contain any of the following characters: : \\ / ? * [ or ]; you did not "
    "leave the name blank; the name does not begin or end with an apostrophe.";

} // namespace spreadsheet
