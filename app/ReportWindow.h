#pragma once

#include "core/MergeRunFrame.h"
#include "merges/chain/ChainAllMerge.h"
#include "platform/Services.h"

#include <QWidget>

class QGroupBox;
class QListWidget;
class QProgressBar;
class QPushButton;

// The report window Form3: the frame Ft with the progress bar PBar1, the result list List1 and the button
// Command2 "返回主界面". A merge hides the main window, shows this one and writes into it through MergeReport; each
// write paints at once, without running the event loop. It is a window of its own, owned by the main window.
class Form3 : public QWidget, public core::MergeReport {
    Q_OBJECT
public:
    explicit Form3(QWidget* mainWindow);

    // The report window of `mainWindow`, made on first use (and again after its close box discarded it).
    static Form3* forMainWindow(QWidget* mainWindow);
    // The menu "查看报表": shows the report window (an empty one when it was closed).
    static void viewReport(QWidget* mainWindow);

    // --- core::MergeReport ---
    void clearLines() override;
    void addLine(const std::string& line) override;
    void setCurrentRow(int64_t row) override;
    void setProgressMaximum(int64_t maximum) override;
    void setProgressValue(int64_t value) override;
    void setCaption(const std::string& caption) override;
    void hideMainWindow() override;
    void showReportWindow() override;

    // The English caption of Command2 ("Back to main "); a report window made later takes the program's language.
    void switchToEnglish();

    // "返回主界面": hides this window and shows the main window; lines and progress stay.
    void ReturnToMainWindow();

protected:
    // The close box: back to the main window; the lines and progress are discarded.
    void closeEvent(QCloseEvent* event) override;

private:
    void InitReportDialog();

    QWidget* m_mainWindow;
    QGroupBox* m_ft = nullptr;
    QProgressBar* m_pbar1 = nullptr;
    QListWidget* m_list1 = nullptr;
    QPushButton* m_command2 = nullptr;
};

namespace app {

// Runs the unconditional chain merge of the main window's Command8 with the inputs gathered at the Click, reporting
// in the main window's report window. The template comes from the program folder. Never lets an exception out.
void runChainAllMerge(const merges::chain::ChainAllInput& input, QWidget* mainWindow,
                      const platform::Services& services);

} // namespace app
