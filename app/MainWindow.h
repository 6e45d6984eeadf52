#pragma once

#include "platform/Services.h"
#include "sources/FileList.h"
#include "sources/SheetNameScan.h"

#include <QMainWindow>

#include <string>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextBrowser;
class FileListWidget;

// The main window Form1: the file list and its intakes, the seven mode tabs, the menus and the settings. It owns the
// file list and every setting for the life of the process. Widgets carry the control names as object names.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // `readers` lets tests replace what the sheet-name scan reads; by default the engine and the data-access
    // catalogue.
    explicit Form1(platform::Services services, sources::SheetNameReaders readers = sources::engineReaders(),
                   QWidget* parent = nullptr);
    ~Form1() override;

    // --- what the merges read ---
    const sources::FileList& fileList() const { return m_files; }
    std::vector<std::string> filePaths() const;
    std::vector<bool> fileTicks() const;
    std::string combo4Text() const;
    std::string combo5Text() const;
    bool quanbu() const;
    bool bufen() const;
    bool quanbu0() const;
    bool bufen0() const;
    // Row s ticked selects sheet s + 1 of every file.
    std::vector<bool> jielonglistTicks() const;
    std::vector<bool> charulistTicks() const;
    bool shuju() const;
    bool quchu() const;
    bool eng() const;
    const std::string& outputFolder() const { return m_outputFolder; }
    const std::string& workFolder() const { return m_workFolder; }
    const platform::Services& services() const { return m_services; }

    // Empties the desktop clipboard and the engine's process clipboard.
    void EraseClipboard();

    // --- intakes and the scan (also the slots of their controls) ---
    void ChooseFiles();
    void ChooseFolder();
    void AddDroppedFiles(const std::vector<std::string>& paths);
    void MoveFileUp();
    void MoveFileDown();
    void ClearFileList();
    void CountCheckedFiles();
    void OpenListedFileInExcel();
    void mmmfile();

    // --- settings ---
    void UseDefaultFolders();
    void UseSourceFolder();
    void ChooseOutputFolder();
    // The folder browser with a title; cancel gives the folder chosen last (empty the first time).
    std::string BrowseForFolder(const std::string& title);

    void ShowModeTab(int row);
    void ExitProgram();

public slots:
    // Filled by the unconditional chain merge.
    void onCommand8Clicked();
    // Filled by the report window.
    void onViewReport();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildTopStrip();
    QWidget* buildTabs();
    QWidget* buildSettingsRow();
    void buildMenus();
    void InitMainWindow();
    void chooseOption1();
    void showFileList();
    void setSheetNameLists(const std::vector<std::string>& names);
    void syncTickFromWidget(int row);

    platform::Services m_services;
    sources::SheetNameReaders m_readers;
    sources::FileList m_files;
    std::string m_outputFolder;
    std::string m_workFolder;
    std::string m_lastBrowsedFolder;
    std::string m_combo1Text; // the filter text kept from start-up; nothing reads it
    bool m_fillingList = false;

    // Top strip and file list.
    QPushButton* m_command10 = nullptr;
    QPushButton* m_command11 = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_command12 = nullptr;
    QLineEdit* m_text3 = nullptr;
    FileListWidget* m_list1 = nullptr;
    QTabWidget* m_ssTab1 = nullptr;
    // Sheet-name lists and choices.
    QListWidget* m_caiwu00 = nullptr;
    QListWidget* m_caiwu11 = nullptr;
    QListWidget* m_list2 = nullptr;
    QListWidget* m_sheetchoose = nullptr;
    QListWidget* m_biaotoulist = nullptr;
    QListWidget* m_biaoweilist = nullptr;
    QListWidget* m_tianchong00 = nullptr;
    QListWidget* m_tianchong11 = nullptr;
    // Chain-all and insert tabs.
    QListWidget* m_jielonglist = nullptr;
    QListWidget* m_charulist = nullptr;
    QRadioButton* m_quanbu = nullptr;
    QRadioButton* m_bufen = nullptr;
    QRadioButton* m_quanbu0 = nullptr;
    QRadioButton* m_bufen0 = nullptr;
    QComboBox* m_combo4 = nullptr;
    QComboBox* m_combo5 = nullptr;
    QPushButton* m_command8 = nullptr;
    QTextBrowser* m_wbc = nullptr;
    // Settings.
    QRadioButton* m_shuju = nullptr;
    QRadioButton* m_shujugs = nullptr;
    QRadioButton* m_baoliu = nullptr;
    QRadioButton* m_quchu = nullptr;
    QRadioButton* m_option1 = nullptr;
    QRadioButton* m_option2 = nullptr;
    QRadioButton* m_option3 = nullptr;
    QRadioButton* m_chi = nullptr;
    QRadioButton* m_eng = nullptr;
    QListWidget* m_list12 = nullptr;
    // Menus.
    QAction* m_view = nullptr;
    QAction* m_exit = nullptr;
};
