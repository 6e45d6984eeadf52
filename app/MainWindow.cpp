/*
 * Builds the main window and runs its controls, with m_files as the real file list and m_list1 as
 * its picture. The three intakes (dialog, folder, drop) change m_files, call tickAll and end in
 * mmmfile, which scans for sheet names and redraws the lists and the count. Ticks travel the other
 * way, from widget to m_files by row number, so both must hold the same rows in the same order. A
 * chain merge gets a snapshot of files and settings at the click. buildUi must run before
 * InitMainWindow, which sets the widgets that buildUi makes.
 */
#include "app/MainWindow.h"

#include "app/FileListWidget.h"
#include "app/ReportWindow.h"
#include "core/WorkingFolders.h"
#include "platform/ApplicationTitle.h"
#include "platform/Language.h"
#include "sources/FileIntake.h"
#include "spreadsheet/Application.h"
#include "spreadsheet/Error.h"
#include "spreadsheet/window/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <iterator>

namespace {

// fromStdString reads UTF-8 and toStdString writes it, so a path survives the round trip between
// widgets and std::string; text passed in here must be UTF-8.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Returns the pointer it was given with its type kept, so a widget can be made, named and stored
// in one expression. The names are plain ASCII, for which Latin-1 is enough, while the captions
// below need fromUtf8.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* button(const char* name, const char* caption) {
    return named(new QPushButton(QString::fromUtf8(caption)), name);
}

QRadioButton* option(const char* name, const char* caption) {
    return named(new QRadioButton(QString::fromUtf8(caption)), name);
}

QGroupBox* frame(const char* name, const char* title = "") {
    return named(new QGroupBox(QString::fromUtf8(title)), name);
}

QListWidget* list(const char* name) {
    return named(new QListWidget, name);
}

QLabel* label(const char* name, const char* text) {
    return named(new QLabel(QString::fromUtf8(text)), name);
}

// Replaces all rows, so earlier ticks are lost. An item shows no check box until it has a check
// state, which is why even an unticked row needs setCheckState.
void fillCheckList(QListWidget* list, const std::vector<std::string>& rows) {
    list->clear();
    for (const auto& row : rows) {
        auto* item = new QListWidgetItem(qs(row), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Entry i of the result belongs to row i of the list, and an empty list gives an empty vector.
std::vector<bool> ticksOf(const QListWidget* list) {
    std::vector<bool> ticks;
    for (int i = 0; i < list->count(); ++i)
        ticks.push_back(list->item(i)->checkState() == Qt::Checked);
    return ticks;
}

// The row numbers of this table are the index into kTabOfRow in ShowModeTab. Both tables have ten
// entries and must change together.
const char* const kModeRows[] = {"选择文件",
                                 "财务报表功能",
                                 "    按表名合并（数据求和）",
                                 "    按表名合并（数据接龙）",
                                 "一般功能",
                                 "    模糊合并文件（数据接龙，不区分表名）",
                                 "    合并文件（表格依次插入合并文件中）",
                                 "其他",
                                 "    关于",
                                 "    说明图例"};

} // namespace

// The service pointers may be null: each use in this class tests its pointer first and otherwise
// skips the call or goes on with an empty answer.
Form1::Form1(platform::Services services, sources::SheetNameReaders readers, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_readers(std::move(readers)) {
    setObjectName(QStringLiteral("Form1"));
    buildUi();
    InitMainWindow();
}

Form1::~Form1() = default;

// ---------------------------------------------------------------------------------------------------------------
// Layout

void Form1::buildUi() {
    // CustomizeWindowHint makes the title bar follow the single flags, so that taking out the
    // maximize flag removes just that button.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(buildTopStrip());

    m_list1 = named(new FileListWidget, "List1");
    QFont listFont(QStringLiteral("宋体"));
    listFont.setPointSizeF(9.75);
    m_list1->setFont(listFont);
    m_list1->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
    m_list1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list1->setMinimumHeight(120);
    // The stretch factors 1 here and 3 for the tabs share out spare height about one to three,
    // while the strip and the settings row get none.
    layout->addWidget(m_list1, 1);

    layout->addWidget(buildTabs(), 3);
    layout->addWidget(buildSettingsRow());
    setCentralWidget(central);
    buildMenus();

    connect(m_command10, &QPushButton::clicked, this, &Form1::ChooseFiles);
    connect(m_command11, &QPushButton::clicked, this, &Form1::ChooseFolder);
    connect(m_up, &QPushButton::clicked, this, &Form1::MoveFileUp);
    connect(m_down, &QPushButton::clicked, this, &Form1::MoveFileDown);
    connect(m_command12, &QPushButton::clicked, this, &Form1::ClearFileList);
    connect(m_list1, &FileListWidget::pathsDropped, this, [this](const QStringList& paths) {
        std::vector<std::string> dropped;
        for (const auto& p : paths)
            dropped.push_back(p.toStdString());
        AddDroppedFiles(dropped);
    });
    // itemChanged also fires for changes made by code, so m_fillingList has to shut this handler
    // off while showFileList builds its rows. The tick must reach m_files before the count,
    // because CountCheckedFiles reads m_files and not the widget.
    connect(m_list1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_fillingList)
            return;
        syncTickFromWidget(m_list1->row(item));
        // The user changed a tick (mouse or space key): the status shows the ticked count, as a click does.
        CountCheckedFiles();
    });
    // A click that changes no tick still puts the ticked count into Text3, whatever the field held
    // before.
    connect(m_list1, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { CountCheckedFiles(); });
    connect(m_list1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { OpenListedFileInExcel(); });
    connect(m_command8, &QPushButton::clicked, this, &Form1::onCommand8Clicked);
    connect(m_list12, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowModeTab(m_list12->row(item)); });

    // toggled is used rather than clicked because it also fires when a button loses its mark:
    // choosing bufen clears quanbu, and that toggled(false) enables the list of sheet positions.
    // The quanbu0 pair works the same way for charulist.
    connect(m_quanbu, &QRadioButton::toggled, this, [this](bool on) { m_jielonglist->setEnabled(!on); });
    connect(m_quanbu0, &QRadioButton::toggled, this, [this](bool on) { m_charulist->setEnabled(!on); });
    // clicked fires for the user's click but not for setChecked, so code can move the mark among
    // these three without opening the folder dialog or running a handler twice.
    connect(m_option1, &QRadioButton::clicked, this, &Form1::UseDefaultFolders);
    connect(m_option2, &QRadioButton::clicked, this, &Form1::UseSourceFolder);
    connect(m_option3, &QRadioButton::clicked, this, &Form1::ChooseOutputFolder);
    // The language of the texts chosen when they are shown follows the language setting.
    connect(m_eng, &QRadioButton::toggled, this, [](bool on) { platform::setLanguageEnglish(on); });
}

QWidget* Form1::buildTopStrip() {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    m_command10 = button("Command10", "选择文件");
    m_command11 = button("Command11", "选择目录");
    m_up = button("up", "上移");
    m_down = button("down", "下移");
    m_command12 = button("Command12", "清空");
    // The buttons are made without a parent; adding them to a layout that is already set on strip
    // makes strip their parent, and with it their owner. The widgets in the tabs and the settings
    // row get their owners through layouts too.
    for (auto* b : {m_command10, m_command11, m_up, m_down, m_command12})
        row->addWidget(b);
    m_text3 = named(new QLineEdit, "Text3");
    row->addWidget(m_text3, 1);
    return strip;
}

// The order of the addTab calls fixes the tab numbers 0 to 6 that InitMainWindow and ShowModeTab
// use. A page added in between shifts the numbers after it, and both methods must then follow.
QWidget* Form1::buildTabs() {
    m_ssTab1 = named(new QTabWidget, "SSTab1");

    // Tab 0: sum by sheet name.
    {
        auto* tab = new QWidget;
        auto* row = new QHBoxLayout(tab);
        m_caiwu00 = list("caiwu00");
        m_caiwu11 = list("caiwu11");
        auto* moves = new QVBoxLayout;
        moves->addStretch();
        moves->addWidget(button("Command37", ">>"));
        moves->addWidget(button("Command36", "<<"));
        moves->addStretch();
        auto* commands = new QVBoxLayout;
        commands->addWidget(button("Command43", "什么是分表求和？"));
        commands->addStretch();
        commands->addWidget(button("Command38", "开始合并"));
        row->addWidget(m_caiwu00, 2);
        row->addLayout(moves);
        row->addWidget(m_caiwu11, 2);
        row->addLayout(commands, 1);
        m_ssTab1->addTab(tab, QStringLiteral("1）同名表求和"));
    }
    // Tab 1: chain by sheet name.
    {
        auto* tab = new QWidget;
        auto* row = new QHBoxLayout(tab);
        m_list2 = list("List2");
        row->addWidget(m_list2, 2);
        auto* frame1 = frame("Frame1");
        auto* inner = new QVBoxLayout(frame1);
        inner->addWidget(label("Label1", "提示：点击可以选择要合并的表"));
        auto* lists = new QHBoxLayout;
        auto* moves = new QVBoxLayout;
        moves->addStretch();
        moves->addWidget(button("cmdAddAll3", ">>"));
        moves->addWidget(button("cmddelall3", "<<"));
        moves->addStretch();
        lists->addLayout(moves);
        m_sheetchoose = list("sheetchoose");
        m_biaotoulist = list("biaotoulist");
        m_biaoweilist = list("biaoweilist");
        for (auto* cyan : {m_biaotoulist, m_biaoweilist})
            cyan->setStyleSheet(QStringLiteral("QListWidget { background: cyan; }"));
        lists->addWidget(m_sheetchoose, 2);
        auto* head = new QVBoxLayout;
        head->addWidget(label("Label12", "表头行数【右键可设置】"));
        head->addWidget(m_biaotoulist);
        auto* foot = new QVBoxLayout;
        foot->addWidget(label("Label13", "表尾行数【右键可设置】"));
        foot->addWidget(m_biaoweilist);
        lists->addLayout(head, 1);
        lists->addLayout(foot, 1);
        inner->addLayout(lists);
        row->addWidget(frame1, 4);
        auto* commands = new QVBoxLayout;
        commands->addWidget(button("Command44", "什么是分表接龙？"));
        commands->addWidget(button("Command19", "查看表头表尾含义"));
        commands->addStretch();
        commands->addWidget(button("Command1", "开始合并"));
        row->addLayout(commands, 1);
        m_ssTab1->addTab(tab, QStringLiteral("2）同名表接龙"));
    }
    // Tab 2: unconditional chain.
    {
        auto* tab = new QWidget;
        auto* row = new QHBoxLayout(tab);
        auto* frame3 = frame("Frame3");
        m_jielonglist = list("jielonglist");
        (new QVBoxLayout(frame3))->addWidget(m_jielonglist);
        row->addWidget(frame3, 2);
        auto* middle = new QVBoxLayout;
        auto* frame10 = frame("Frame10", "选择工作表");
        auto* choice = new QVBoxLayout(frame10);
        // These two exclude each other because they share the parent Frame10. quanbu0 and bufen0
        // have Frame17 as parent, so a choice on one tab leaves the other tab alone.
        m_quanbu = option("quanbu", "全部工作表");
        m_bufen = option("bufen", "部分工作表");
        choice->addWidget(m_quanbu);
        choice->addWidget(m_bufen);
        middle->addWidget(frame10);
        auto* frame4 = frame("Frame4", "参数设置");
        auto* params = new QGridLayout(frame4);
        m_combo4 = named(new QComboBox, "Combo4");
        m_combo5 = named(new QComboBox, "Combo5");
        params->addWidget(label("Label7", "表头行数："), 0, 0);
        params->addWidget(m_combo4, 0, 1);
        params->addWidget(label("Label8", "表尾行数："), 1, 0);
        params->addWidget(m_combo5, 1, 1);
        middle->addWidget(frame4);
        middle->addStretch();
        row->addLayout(middle, 2);
        auto* commands = new QVBoxLayout;
        commands->addWidget(button("Command45", "什么是接龙模式？"));
        commands->addWidget(button("Command15", "查看表头表尾含义"));
        commands->addStretch();
        m_command8 = button("Command8", "开始合并");
        commands->addWidget(m_command8);
        row->addLayout(commands, 1);
        m_ssTab1->addTab(tab, QStringLiteral("3）无条件接龙"));
    }
    // Tab 3: insert.
    {
        auto* tab = new QWidget;
        auto* row = new QHBoxLayout(tab);
        m_charulist = list("charulist");
        row->addWidget(m_charulist, 2);
        row->addWidget(named(new QLabel, "Picture4"), 1);
        auto* right = new QVBoxLayout;
        auto* frame17 = frame("Frame17", "选择工作表");
        auto* choice = new QVBoxLayout(frame17);
        m_quanbu0 = option("quanbu0", "全部工作表");
        m_bufen0 = option("bufen0", "部分工作表");
        choice->addWidget(m_quanbu0);
        choice->addWidget(m_bufen0);
        right->addWidget(frame17);
        right->addStretch();
        right->addWidget(button("Command18", "开始合并"));
        row->addLayout(right, 1);
        m_ssTab1->addTab(tab, QStringLiteral("4）插入模式（表独立）"));
    }
    // Tab 4: fill.
    {
        auto* tab = new QWidget;
        auto* row = new QHBoxLayout(tab);
        m_tianchong00 = list("tianchong00");
        m_tianchong11 = list("tianchong11");
        auto* moves = new QVBoxLayout;
        moves->addStretch();
        moves->addWidget(button("Command39", ">>"));
        moves->addWidget(button("Command40", "<<"));
        moves->addStretch();
        row->addWidget(m_tianchong00, 2);
        row->addLayout(moves);
        row->addWidget(m_tianchong11, 2);
        row->addWidget(named(new QLabel, "Picture5"), 1);
        auto* right = new QVBoxLayout;
        right->addStretch();
        right->addWidget(button("Command34", "开始合并"));
        row->addLayout(right);
        m_ssTab1->addTab(tab, QStringLiteral(" 5）填充模式"));
    }
    // Tab 5: legend (hidden).
    {
        auto* tab = new QWidget;
        auto* row = new QHBoxLayout(tab);
        row->addWidget(frame("Frame24", "图例选择"));
        m_ssTab1->addTab(tab, QStringLiteral("功能图例"));
    }
    // Tab 6: the maker's page.
    {
        auto* tab = new QWidget;
        auto* row = new QHBoxLayout(tab);
        m_wbc = named(new QTextBrowser, "wbc");
        m_wbc->setOpenExternalLinks(true);
        row->addWidget(m_wbc);
        m_ssTab1->addTab(tab, QStringLiteral("Norvik软件"));
    }
    return m_ssTab1;
}

// Every set of options gets its own group box, since radio buttons exclude each other by parent.
// If two sets shared a frame, a choice in one would clear the choice in the other.
QWidget* Form1::buildSettingsRow() {
    auto* rowWidget = new QWidget;
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);

    auto* frame20 = frame("Frame20");
    auto* paste = new QHBoxLayout(frame20);
    m_shujugs = option("shujugs", "保留公式和数值");
    m_shuju = option("shuju", "仅保留数值");
    paste->addWidget(m_shujugs);
    paste->addWidget(m_shuju);
    row->addWidget(frame20);

    auto* frame21 = frame("Frame21");
    auto* empty = new QHBoxLayout(frame21);
    m_baoliu = option("baoliu", "空行保留");
    m_quchu = option("quchu", "空行去除");
    empty->addWidget(m_baoliu);
    empty->addWidget(m_quchu);
    row->addWidget(frame21);

    auto* frame8 = frame("Frame8", "输出设置");
    auto* output = new QHBoxLayout(frame8);
    m_option1 = option("Option1", "默认目录");
    m_option3 = option("Option3", "指定目录");
    m_option2 = option("Option2", "与源Excel文件同目录");
    output->addWidget(m_option1);
    output->addWidget(m_option3);
    output->addWidget(m_option2);
    output->addWidget(label("Label3", "点击查看合并结果"));
    row->addWidget(frame8);

    auto* frame7 = frame("Frame7");
    auto* language = new QHBoxLayout(frame7);
    m_eng = option("eng", "eng");
    m_chi = option("chi", "中文");
    language->addWidget(m_eng);
    language->addWidget(m_chi);
    row->addWidget(frame7);
    row->addStretch();

    // The mode list is kept and answers ShowModeTab, but is not shown: the tabs themselves choose the mode.
    m_list12 = list("List12");
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSizeF(10.5);
    m_list12->setFont(font);
    m_list12->setStyleSheet(QStringLiteral("QListWidget { background: blue; }"));
    // The list joins no layout, so it needs its parent set by hand to be owned and deleted with
    // the row. Without hide it would be drawn over the other controls there.
    m_list12->setParent(rowWidget);
    m_list12->hide();
    return rowWidget;
}

void Form1::buildMenus() {
    auto* bar = menuBar();
    // Puts an action straight on the menu bar with no drop-down under it, so one click triggers
    // it. The menu bar owns the action.
    auto addMenu = [&](const char* name, const char* caption) {
        auto* action = bar->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    addMenu("lianxi", "QQ联系");
    auto* viewfile = addMenu("viewfile", "查看合并文件");
    viewfile->setVisible(false);
    viewfile->setEnabled(false);
    m_view = addMenu("view", "查看报表");
    addMenu("visit", "访问我们");
    addMenu("hhhhh", "帮助");
    auto* about = addMenu("about", "关于");
    about->setVisible(false);
    m_exit = addMenu("exit", "退出");
    connect(m_view, &QAction::triggered, this, &Form1::onViewReport);
    connect(m_exit, &QAction::triggered, this, &Form1::ExitProgram);
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up

void Form1::InitMainWindow() {
    // No language button is on yet, so checking chi does not toggle eng and the handler that sets
    // the language stays silent. That is why the next call sets it directly.
    m_chi->setChecked(true);
    platform::setLanguageEnglish(false);
    // Hiding a tab does not renumber the others, so the last page stays tab 6 while tab 5 is
    // hidden. eng is off at this point, so tab 6 is shown.
    m_ssTab1->setTabVisible(5, false);
    m_ssTab1->setTabVisible(6, !m_eng->isChecked());
    m_list12->clear();
    for (const char* row : kModeRows)
        m_list12->addItem(QString::fromUtf8(row));
    m_baoliu->setChecked(true);
    m_ssTab1->setCurrentIndex(1);
    m_combo1Text = "*.xls,*.xlsx,*.XLS,*.XLSX,*.csv,*.CSV";
    m_wbc->setHtml(QStringLiteral("<p>Norvik软件</p>"));
    m_shujugs->setChecked(true);
    chooseOption1();
    m_workFolder = core::defaultWorkFolderText();
    m_outputFolder = core::defaultOutputFolderText();
    setWindowTitle(QString::fromUtf8(platform::kApplicationTitle));

    m_combo4->clear();
    m_combo5->clear();
    m_jielonglist->clear();
    m_charulist->clear();
    std::vector<std::string> positions;
    // One loop fills both kinds of list: the combos get the counts 0 to 30, the position lists the
    // sheets 1 to 31. For i = 0 the combos get "0" and the lists "第-1-工作表", so row i stands for
    // sheet i + 1. The language is read while the texts are made, so the rows keep the wording of
    // start-up.
    for (int i = 0; i <= 30; ++i) {
        m_combo4->addItem(QString::number(i));
        m_combo5->addItem(QString::number(i));
        positions.push_back(m_eng->isChecked() ? std::to_string(i + 1) + "-Sheet"
                                               : "第-" + std::to_string(i + 1) + "-工作表");
    }
    fillCheckList(m_jielonglist, positions);
    fillCheckList(m_charulist, positions);
    m_combo4->setCurrentIndex(0);
    m_combo5->setCurrentIndex(0);

    m_quanbu->setChecked(true);
    m_quanbu0->setChecked(true);
    m_bufen->setChecked(false);
    m_bufen0->setChecked(false);
    // Both lists start disabled to match the checked quanbu and quanbu0; after that the toggled
    // handlers from buildUi keep list and option in step.
    m_jielonglist->setEnabled(false);
    m_charulist->setEnabled(false);
    chooseOption1();
    // This replaces the choice of shujugs made further up, which its frame clears in turn, so
    // shuju() is true at start-up.
    m_shuju->setChecked(true);
}

// ---------------------------------------------------------------------------------------------------------------
// What the merges read

std::vector<std::string> Form1::filePaths() const {
    // Holds ticked and unticked files alike. Entry i here and entry i of fileTicks describe the
    // same row, as long as m_files does not change between the two calls.
    std::vector<std::string> paths;
    for (const auto& row : m_files.rows())
        paths.push_back(row.path);
    return paths;
}

std::vector<bool> Form1::fileTicks() const {
    std::vector<bool> ticks;
    for (const auto& row : m_files.rows())
        ticks.push_back(row.ticked);
    return ticks;
}

// Returns the text and not a number. The combo is not editable, so after start-up this is one of
// "0" to "30"; combo5Text gives the same range.
std::string Form1::combo4Text() const {
    return m_combo4->currentText().toStdString();
}
std::string Form1::combo5Text() const {
    return m_combo5->currentText().toStdString();
}
bool Form1::quanbu() const {
    return m_quanbu->isChecked();
}
bool Form1::bufen() const {
    return m_bufen->isChecked();
}
bool Form1::quanbu0() const {
    return m_quanbu0->isChecked();
}
bool Form1::bufen0() const {
    return m_bufen0->isChecked();
}
std::vector<bool> Form1::jielonglistTicks() const {
    return ticksOf(m_jielonglist);
}
std::vector<bool> Form1::charulistTicks() const {
    return ticksOf(m_charulist);
}
bool Form1::shuju() const {
    return m_shuju->isChecked();
}
bool Form1::quchu() const {
    return m_quchu->isChecked();
}
bool Form1::eng() const {
    return m_eng->isChecked();
}

void Form1::EraseClipboard() {
    // Without a clipboard service this does nothing.
    if (m_services.clipboard)
        m_services.clipboard->eraseClipboard();
}

// MergeChainAll: the inputs are read at the Click and handed to the merge as one value.
void Form1::onCommand8Clicked() {
    merges::chain::ChainAllInput input;
    const std::vector<std::string> paths = filePaths();
    const std::vector<bool> ticks = fileTicks();
    // Unticked files are passed on with a false flag instead of being left out, so input.files
    // keeps the row numbers of the list. A missing tick entry would count as unticked.
    for (size_t i = 0; i < paths.size(); ++i)
        input.files.push_back({paths[i], i < ticks.size() && ticks[i]});
    input.headerText = combo4Text();
    input.footerText = combo5Text();
    // Both the flag and the positions are passed in every case. Ticks set earlier stay in the
    // disabled list, so positions may hold true entries while allSheets is true.
    input.allSheets = quanbu();
    input.positions = jielonglistTicks();
    input.valuesMode = shuju();
    input.removeEmptyRows = quchu();
    input.english = eng();
    app::runChainAllMerge(input, this, m_services);
}

// This also works before the first merge: the report window is then made on the spot and shows an
// empty list.
void Form1::onViewReport() { Form3::viewReport(this); }

// ---------------------------------------------------------------------------------------------------------------
// File list

void Form1::showFileList() {
    // The guard must be up before the rows are made. setFlags already emits itemChanged, at a
    // moment when the new item has no check state and so reads as unticked; the handler would
    // write that false tick into m_files while its rows are still being read.
    m_fillingList = true;
    // The selection is kept by row number and not by path. With row 4 current and three rows left
    // after the redraw, no row is selected again.
    const int current = m_list1->currentRow();
    m_list1->clear();
    for (const auto& row : m_files.rows()) {
        auto* item = new QListWidgetItem(qs(row.path), m_list1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
    }
    if (current >= 0 && current < m_list1->count())
        m_list1->setCurrentRow(current);
    m_fillingList = false;
}

void Form1::syncTickFromWidget(int row) {
    // Ignores -1, which QListWidget::row gives for an item it does not hold, and rows past the end
    // of m_files. Otherwise one number serves both lists, which holds only if showFileList has run
    // since m_files last changed.
    if (row < 0 || static_cast<size_t>(row) >= m_files.size())
        return;
    m_files.setTicked(static_cast<size_t>(row), m_list1->item(row)->checkState() == Qt::Checked);
}

// The three lists get the same names in the same order, all unticked, so a new scan discards the
// ticks the user had set there.
void Form1::setSheetNameLists(const std::vector<std::string>& names) {
    fillCheckList(m_list2, names);
    fillCheckList(m_caiwu00, names);
    fillCheckList(m_tianchong00, names);
}

void Form1::ChooseFiles() {
    // The list is emptied before the dialog opens, so the chosen files replace the old ones, and
    // the earlier list is gone whatever the dialog returns. The scan runs in either case and
    // brings the sheet-name lists into line.
    m_files.clear();
    showFileList();
    const std::string text = m_services.dialogs ? m_services.dialogs->openFiles(sources::kOpenDialogFilter) : "";
    for (auto& path : sources::splitOpenDialogText(text))
        m_files.insertSorted(std::move(path));
    m_files.tickAll();
    mmmfile();
}

void Form1::ChooseFolder() {
    // Asks the dialog service directly and not through BrowseForFolder, so the remembered output
    // folder is neither offered nor changed. An empty answer leaves m_files as it was.
    const std::string folder = m_services.dialogs ? m_services.dialogs->browseForFolder("") : "";
    if (folder.empty()) {
        if (m_services.messages)
            m_services.messages->show("请选择目录", platform::mb::Ok);
        return;
    }
    // Override cursors form a stack, so each set needs its own restore. mmmfile sets and restores
    // another one for the scan.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sources::searchSpreadsheetFiles(m_files, folder);
    QApplication::restoreOverrideCursor();
    m_files.tickAll();
    mmmfile();
}

void Form1::AddDroppedFiles(const std::vector<std::string>& paths) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sources::addDroppedPaths(m_files, paths);
    QApplication::restoreOverrideCursor();
    m_files.tickAll();
    mmmfile();
}

void Form1::MoveFileUp() {
    // Without a selected row currentRow is -1, and a negative result means there is nothing to
    // redraw.
    const int moved = m_files.moveUp(m_list1->currentRow());
    if (moved < 0)
        return;
    showFileList();
    // showFileList selects the old row number again, which now belongs to another file. With row 3
    // moved and a result of 2, it first restores 3, and this call then lets the selection follow
    // the moved file.
    m_list1->setCurrentRow(moved);
    CountCheckedFiles();
}

void Form1::MoveFileDown() {
    const int moved = m_files.moveDown(m_list1->currentRow());
    if (moved < 0)
        return;
    showFileList();
    m_list1->setCurrentRow(moved);
    CountCheckedFiles();
}

void Form1::ClearFileList() {
    m_files.clear();
    showFileList();
    m_list2->clear();
    m_sheetchoose->clear();
    m_biaotoulist->clear();
    m_biaoweilist->clear();
}

void Form1::CountCheckedFiles() {
    // Counts from m_files, so a tick changed in the widget must have gone through
    // syncTickFromWidget first.
    m_text3->setText(qs(sources::fileCountText(m_files.checkedCount())));
}

void Form1::OpenListedFileInExcel() {
    if (m_files.empty())
        return;
    int row = m_list1->currentRow();
    // With nothing selected the first file is taken; row 0 exists because an empty list has
    // already returned.
    if (row < 0)
        row = 0;
    const std::string path = m_files.row(static_cast<size_t>(row)).path;
    try {
        auto app = spreadsheet::Application::create();
        app->workbooks().open(path, false, true);
        // Comes after open, so a file that fails to open throws past this line and its message is
        // shown instead.
        app->setVisible(true);
    } catch (const spreadsheet::Error& e) {
        if (m_services.messages)
            m_services.messages->show(path + "\n" + e.what(), platform::mb::Ok);
    }
    // This is reached after a failed open as well, so the row ends up ticked either way.
    // showFileList then brings the widget in line with m_files.
    m_files.setTicked(static_cast<size_t>(row), true);
    showFileList();
}

void Form1::mmmfile() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The sources:: prefix is needed, because inside the class the bare name means this method.
    const auto result = sources::mmmfile(m_files, m_readers);
    QApplication::restoreOverrideCursor();
    showFileList();
    setSheetNameLists(result.sheetNames);
    // The text from the scan stays in the field, since showFileList keeps the itemChanged handler
    // quiet and no recount follows.
    m_text3->setText(qs(result.fileCountText));
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

void Form1::chooseOption1() {
    // The mark must be set first: UseDefaultFolders returns without doing anything unless Option1
    // is checked. The direct call is needed because setChecked emits no clicked.
    m_option1->setChecked(true);
    UseDefaultFolders();
}

void Form1::UseDefaultFolders() {
    if (!m_option1->isChecked())
        return;
    m_workFolder = core::defaultWorkFolderText();
    m_outputFolder = core::defaultOutputFolderText();
}

void Form1::UseSourceFolder() {
    if (m_files.empty()) {
        if (m_services.messages)
            m_services.messages->show(eng() ? "Please select Excel files" : "请先选择EXCEL文件", platform::mb::Ok);
        // The click has already moved the mark to Option2, so it is put back together with the
        // default folders.
        chooseOption1();
        return;
    }
    if (!m_option2->isChecked())
        return;
    // The first row decides, ticked or not, and it is read at the click, so a later change to the
    // file order leaves the folder as it is.
    const std::string& first = m_files.row(0).path;
    const size_t slash = first.rfind('/');
    // Keeps the closing slash: "/data/a.xls" has its last slash at index 5, and substr(0, 6) gives
    // "/data/". A path without a slash gives an empty folder.
    m_outputFolder = slash == std::string::npos ? std::string() : first.substr(0, slash + 1);
    m_workFolder = core::defaultWorkFolder().string();
}

void Form1::ChooseOutputFolder() {
    const std::string folder = BrowseForFolder("请选择PDF文件保存目录");
    // Empty only if no folder has ever been chosen through BrowseForFolder. A cancel after an
    // earlier choice returns that folder, and Option3 stays marked.
    if (folder.empty()) {
        chooseOption1();
        return;
    }
    // Makes the folder end in one slash, as UseSourceFolder does: "/out" becomes "/out/" and "/"
    // stays "/". back() needs a non-empty string, which the test above ensures.
    m_outputFolder = folder.back() == '/' ? folder : folder + "/";
}

std::string Form1::BrowseForFolder(const std::string& title) {
    const std::string chosen = m_services.dialogs ? m_services.dialogs->browseForFolder(title) : "";
    if (chosen.empty())
        return m_lastBrowsedFolder;
    m_lastBrowsedFolder = chosen;
    return chosen;
}

// ---------------------------------------------------------------------------------------------------------------
// Mode list and exit

void Form1::ShowModeTab(int row) {
    // Gives the tab for each row of kModeRows; -1 marks a row that leaves the current tab in
    // place. Row 5 brings up tab 2, while row 9 maps to tab 5, which InitMainWindow hides, so
    // nothing happens.
    static const int kTabOfRow[] = {0, -1, 6, 1, -1, 2, 3, -1, 4, 5};
    if (row < 0 || row >= static_cast<int>(std::size(kTabOfRow)))
        return;
    const int tab = kTabOfRow[row];
    // The hidden legend tab cannot be brought up.
    if (tab < 0 || !m_ssTab1->isTabVisible(tab))
        return;
    m_ssTab1->setCurrentIndex(tab);
}

void Form1::ExitProgram() {
    // close goes through closeEvent, so the menu entry and the title-bar button end the window in
    // the same way.
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    // The program's own windows close with the main window; the workbook windows stay.
    window::WindowRegistry::closeProgramWindows(this);
    event->accept();
}
