#include "spreadsheet/Workbook.h"

#include "spreadsheet/Application.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/detail/FormulaImpl.h"
#include "spreadsheet/detail/WorkbookNames.h"

#include <algorithm>
#include <cctype>

namespace spreadsheet {

namespace detail {

size_t utf16Length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) {
            continue; // continuation byte
        }
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

void noteSheetName(Workbook& book, std::string_view name) {
    if (name.size() < 6 || name.size() > 15 || !equalNoCase(name.substr(0, 5), "Sheet")) {
        return;
    }
    std::string_view digits = name.substr(5);
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return;
    }
    long long n = std::stoll(std::string(digits));
    if (n > 0 && n < 1000000000 && n > book.sheetNameCounter()) {
        book.sheetNameCounter() = static_cast<int>(n);
    }
}

namespace {
bool nameTaken(const Workbook& book, std::string_view name) {
    const Worksheets& sheets = book.worksheets();
    for (int i = 1; i <= sheets.count(); ++i) {
        if (equalNoCase(const_cast<Worksheets&>(sheets).item(i).name(), name)) {
            return true;
        }
    }
    return false;
}

// The longest prefix of `text` whose UTF-16 length is at most `units`, cut at a character boundary.
std::string prefixUnits(std::string_view text, size_t units) {
    size_t used = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        size_t w = c >= 0xF0 ? 2 : 1;
        if (used + w > units || i + len > text.size()) {
            break;
        }
        used += w;
        i += len;
    }
    return std::string(text.substr(0, i));
}
} // namespace

std::string copyName(const Workbook& book, std::string_view name) {
    if (!nameTaken(book, name)) {
        return std::string(name);
    }
    // A name that already ends in " (n)" counts on from its base, as the spreadsheet does.
    std::string base(name);
    if (base.size() > 4 && base.back() == ')') {
        auto open = base.rfind(" (");
        if (open != std::string::npos && open + 2 < base.size() - 1 &&
            std::all_of(base.begin() + static_cast<long>(open) + 2, base.end() - 1,
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            base.resize(open);
        }
    }
    for (int n = 2;; ++n) {
        std::string suffix = " (" + std::to_string(n) + ")";
        std::string candidate = prefixUnits(base, 31 - suffix.size()) + suffix;
        if (!nameTaken(book, candidate)) {
            return candidate;
        }
    }
}

} // namespace detail

void checkSheetName(std::string_view name) {
    size_t len = detail::utf16Length(name);
    bool ok = len >= 1 && len <= 31 && name.find_first_of(":\\/?*[]") == std::string_view::npos &&
              name.front() != '\'' && name.back() != '\'';
    if (!ok) {
        throw Error(kInvalidNameMessage);
    }
    if (detail::equalNoCase(name, "History")) {
        throw Error(kInvalidNameMessage);
    }
}

// --- Names ---

const DefinedName& Names::item(int index) const {
    if (index < 1 || index > count()) {
        throw Error("There is no defined name number " + std::to_string(index));
    }
    return m_names[static_cast<size_t>(index - 1)];
}

void Names::add(DefinedName name) {
    if (m_book) {
        m_book->touch();
    }
    for (auto& n : m_names) {
        if (n.scope == name.scope && detail::equalNoCase(n.name, name.name)) {
            n = std::move(name);
            return;
        }
    }
    m_names.push_back(std::move(name));
}

void Names::deleteItem(int index) {
    item(index);
    m_names.erase(m_names.begin() + index - 1);
    if (m_book) {
        m_book->touch();
    }
}

bool Names::deleteName(std::string_view name, const Worksheet* scope) {
    for (auto it = m_names.begin(); it != m_names.end(); ++it) {
        if (it->scope == scope && detail::equalNoCase(it->name, name)) {
            m_names.erase(it);
            if (m_book) {
                m_book->touch();
            }
            return true;
        }
    }
    return false;
}

// --- Worksheets ---

Worksheet& Worksheets::item(int index) {
    if (index < 1 || index > count()) {
        throw Error("There is no sheet number " + std::to_string(index));
    }
    return *m_sheets[static_cast<size_t>(index - 1)];
}

Worksheet& Worksheets::item(std::string_view name) {
    if (Worksheet* s = find(name)) {
        return *s;
    }
    throw Error("There is no sheet named \"" + std::string(name) + "\"");
}

Worksheet* Worksheets::find(std::string_view name) {
    for (auto& s : m_sheets) {
        if (detail::equalNoCase(s->name(), name)) {
            return s.get();
        }
    }
    return nullptr;
}

int Worksheets::indexOf(const Worksheet& sheet) const {
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets[i].get() == &sheet) {
            return static_cast<int>(i) + 1;
        }
    }
    throw Error("The sheet \"" + sheet.name() + "\" is not in this workbook");
}

Worksheet& Worksheets::add() {
    Workbook& book = *m_parent;
    int n = book.sheetNameCounter() + 1;
    while (find("Sheet" + std::to_string(n))) {
        ++n;
    }
    std::string name = "Sheet" + std::to_string(n);
    int position = m_sheets.empty() ? 0 : indexOf(book.activeSheet()) - 1;
    Worksheet& sheet = insert(std::make_unique<Worksheet>(book, name), position);
    book.setActiveSheet(sheet);
    return sheet;
}

Worksheet& Worksheets::append(std::string_view name) {
    checkSheetName(name);
    if (find(name)) {
        throw Error(kNameTakenMessage);
    }
    return insert(std::make_unique<Worksheet>(*m_parent, std::string(name)), count());
}

Worksheet& Worksheets::insert(std::unique_ptr<Worksheet> sheet, int position) {
    if (!sheet || &sheet->parent() != m_parent) {
        throw Error("The sheet belongs to another workbook");
    }
    position = std::clamp(position, 0, count());
    Worksheet& placed = *sheet;
    m_sheets.insert(m_sheets.begin() + position, std::move(sheet));
    detail::noteSheetName(*m_parent, placed.name());
    if (count() == 1) {
        m_parent->setActiveSheet(placed);
    }
    m_parent->touch();
    return placed;
}

// --- Workbook ---

Workbook::Workbook(std::string name)
    : m_name(std::move(name)), m_worksheets(*this), m_strings(std::make_shared<StringPool>()) {
    m_names.m_book = this;
}

Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::createNew(std::string name, int sheetCount) {
    auto book = std::make_unique<Workbook>(std::move(name));
    for (int i = 1; i <= std::max(sheetCount, 1); ++i) {
        book->worksheets().append("Sheet" + std::to_string(i));
    }
    book->setActiveSheet(book->worksheets().item(1));
    book->setSaved(true);
    return book;
}

void Workbook::activate() {
    if (m_application) {
        m_application->setActiveWorkbook(this);
    }
}

void Workbook::close(bool saveChanges) {
    if (saveChanges) {
        save();
    }
    if (m_application) {
        m_application->workbooks().remove(*this); // destroys this workbook
    }
}

Worksheet& Workbook::activeSheet() {
    if (!m_active) {
        throw Error("The workbook has no sheets");
    }
    return *m_active;
}

const Worksheet& Workbook::activeSheet() const {
    if (!m_active) {
        throw Error("The workbook has no sheets");
    }
    return *m_active;
}

void Workbook::setActiveSheet(Worksheet& sheet) {
    if (&sheet.parent() != this) {
        throw Error("The sheet belongs to another workbook");
    }
    m_active = &sheet;
}

void Workbook::save() {
    if (m_readOnly) {
        throw Error("\"" + m_name + "\" is read-only; save it under another name");
    }
    if (m_path.empty()) {
        throw Error("\"" + m_name + "\" has no file yet; save it under a name");
    }
    saveWorkbookXlsx(*this, m_path);
    m_saved = true;
}

void Workbook::saveAs(const std::filesystem::path& path) {
    saveWorkbookXlsx(*this, path);
    setPath(path);
    m_readOnly = false;
    m_saved = true;
}

void Workbook::setPath(const std::filesystem::path& path) {
    m_path = path;
    if (!path.empty()) {
        m_name = path.filename().string();
    }
}

} // namespace spreadsheet

namespace spreadsheet {

std::shared_ptr<const StyleTable> Workbook::styleSnapshot() const {
    const StyleTable* s = m_styleSnapshot.get();
    if (!s || s->styleCount() != m_styles.styleCount() || s->fontCount() != m_styles.fontCount() ||
        s->fillCount() != m_styles.fillCount() || s->borderCount() != m_styles.borderCount()) {
        m_styleSnapshot = std::make_shared<const StyleTable>(m_styles);
    }
    return m_styleSnapshot;
}

} // namespace spreadsheet
