#include "spreadsheet/Application.h"

#include "spreadsheet/Clipboard.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/FileFormats.h"
#include "spreadsheet/detail/SheetData.h"

#include <algorithm>

namespace spreadsheet {

namespace {
InstanceObserver* g_observer = nullptr;

std::filesystem::path canonicalOf(const std::filesystem::path& p) {
    std::error_code ec;
    auto c = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec);
    return ec ? p : c;
}
} // namespace

void setInstanceObserver(InstanceObserver* observer) {
    g_observer = observer;
}
InstanceObserver* instanceObserver() {
    return g_observer;
}

// --- Workbooks ---

Workbook& Workbooks::item(int index) {
    if (m_app->hasQuit()) {
        throw Error("The spreadsheet instance has quit");
    }
    if (index < 1 || index > count()) {
        throw Error("There is no workbook number " + std::to_string(index));
    }
    return *m_books[static_cast<size_t>(index - 1)];
}

Workbook& Workbooks::open(const std::filesystem::path& path, bool /*updateLinks*/, bool readOnly) {
    if (m_app->hasQuit()) {
        throw Error("The spreadsheet instance has quit");
    }
    auto wanted = canonicalOf(path);
    for (auto& b : m_books) {
        if (!b->fullName().empty() && canonicalOf(b->fullName()) == wanted) {
            m_app->setActiveWorkbook(b.get());
            return *b;
        }
    }
    std::unique_ptr<Workbook> book = loadWorkbook(path);
    // The workbook keeps the path it was opened by (a link keeps its own name); sameness is judged canonically.
    std::error_code ec;
    auto opened = std::filesystem::absolute(path, ec);
    book->setPath(ec ? wanted : opened.lexically_normal());
    book->setReadOnly(readOnly);
    book->setSaved(true);
    return adopt(std::move(book));
}

Workbook& Workbooks::adopt(std::unique_ptr<Workbook> book) {
    if (m_app->hasQuit()) {
        throw Error("The spreadsheet instance has quit");
    }
    if (!book) {
        throw Error("No workbook to take in");
    }
    Workbook& b = *book;
    b.setApplication(m_app);
    m_books.push_back(std::move(book));
    m_app->setActiveWorkbook(&b);
    if (m_app->visible() && g_observer) {
        g_observer->showWorkbook(m_app->shared_from_this(), b);
    }
    return b;
}

void Workbooks::remove(Workbook& book) {
    auto it = std::find_if(m_books.begin(), m_books.end(), [&](const auto& p) { return p.get() == &book; });
    if (it == m_books.end()) {
        return;
    }
    if (g_observer) {
        g_observer->workbookClosing(book);
    }
    std::unique_ptr<Workbook> gone = std::move(*it);
    m_books.erase(it);
    if (m_app->activeWorkbook() == gone.get()) {
        m_app->setActiveWorkbook(m_books.empty() ? nullptr : m_books.back().get());
    }
}

// --- WorksheetFunction ---

double WorksheetFunction::countA(const Range& range) const {
    const CellRect& r = range.rect();
    size_t n = 0;
    range.worksheet().data().forRows(r.top, r.bottom, [&](int, const detail::RowData& row) {
        for (const auto& c : row.cells) {
            if (c.col >= r.left && c.col <= r.right && !c.isEmpty()) {
                ++n;
            }
        }
    });
    return static_cast<double>(n);
}

// --- Application ---

Application::Application() : m_workbooks(*this) {}

Application::~Application() = default;

std::shared_ptr<Application> Application::create() {
    return std::shared_ptr<Application>(new Application());
}

void Application::setVisible(bool visible) {
    if (m_quit) {
        throw Error("The spreadsheet instance has quit");
    }
    bool show = visible && !m_visible;
    m_visible = visible;
    if (show && g_observer) {
        auto self = shared_from_this();
        for (int i = 1; i <= m_workbooks.count(); ++i) {
            g_observer->showWorkbook(self, m_workbooks.item(i));
        }
    }
}

void Application::setCutCopyMode(bool mode) {
    if (!mode) {
        Clipboard::instance().clear();
    }
}

void Application::quit() {
    if (m_quit) {
        return;
    }
    while (m_workbooks.count() > 0) {
        m_workbooks.remove(m_workbooks.item(m_workbooks.count()));
    }
    m_visible = false;
    m_quit = true;
}

} // namespace spreadsheet
