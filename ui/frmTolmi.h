#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/Startup.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "store/StoreServices.h"
#include "ui/DiffWindows.h"

class QAction;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;

namespace tolmi {

struct ContentChange;
class frmDiff;
class InstallerControls;
class KeptRunItems;
class PictureBox;
class StatusListModel;
class StatusRowDelegate;
class WindowPlacer;

// The main window: its widgets show the window model's view. Refresh() brings every widget
// in line with the view; a widget's signal writes what the user did into the model, runs one
// operation and refreshes. The window runs the load step when loaded and the closing step
// when closed, whatever closes it.
class frmTolmi final : public QMainWindow, public WindowHost {
    Q_OBJECT
  public:
    static constexpr int kTwipsPerPixel = 15;

    frmTolmi(MainWindowModel& model, StoreServices& services, QWidget* parent = nullptr);
    ~frmTolmi() override;

    // The load step; shows the window.
    void Load(const LoadInputs& inputs);
    void Refresh();

    void ShowWindow() override;
    void SetListTabStops(int first, int second) override;

    QListView* StatusList() const { return lstStatus_; }

    // Called whenever the windows switch to another language.
    void OnLanguageChanged(std::function<void(Language)> changed) {
        languageChanged_ = std::move(changed);
    }

    // The diff window of report row `row`, when that row offers one; opened, or brought
    // to the front when it is open already. nullptr otherwise.
    frmDiff* ShowRowChange(int row);
    // The content window of added row `row` (内容の表示), opened or brought to the front;
    // nullptr when the row is no added one.
    frmDiff* ShowRowContent(int row);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A diff window of `row` for `change`, its buttons asking this window, kept among the
    // open ones.
    frmDiff* OpenDiffWindow(std::size_t row, ContentChange change, bool canUndo);
    void BuildControls();
    void BuildStatusLine();
    // The controls where the design puts them, scaled to the font; what the client area has
    // beyond the design's size goes to the list (and the fields above and below it), and the
    // buttons keep their places relative to the bottom edge.
    void LayOutClient();
    // The design's client area, scaled to the font, in pixels.
    QSize DesignClient() const;
    void ResizeClient(QSize client);
    void ShowPictures(Picture shown);
    void BuildMenus();
    // A caption of the text tables, read again whenever the language changes.
    using Caption = std::string Texts::*;
    QAction* AddTick(QMenu* menu, Caption caption, const char* name, Tick tick);
    void Retranslate();
    // Switches the windows' language when the view asks for another one than last applied.
    void FollowLanguage(Language language);
    void RecordFrame();
    void SyncComboItems(const std::vector<std::string>& items);
    // The list's context menu at `globalPos`, for the selected row.
    void ShowRowMenu(const QPoint& globalPos, bool byKeyboard);
    bool ListEvent(QEvent* event);
    // Runs a command unless a refresh is writing to the widgets, then refreshes.
    template <typename Command>
    void Run(Command command);

    MainWindowModel& model_;
    StoreServices& services_;
    bool refreshing_ = false;
    bool closed_ = false;

    QLabel* lblFile_ = nullptr;
    QComboBox* cboSchDir_ = nullptr;
    QPushButton* cmdOnOff_ = nullptr;
    QPushButton* cmdDel_ = nullptr;
    QListView* lstStatus_ = nullptr;
    StatusListModel* rows_ = nullptr;
    StatusRowDelegate* rowDelegate_ = nullptr;
    QLabel* lblMessage_ = nullptr;
    PictureBox* imgOnOff_ = nullptr;
    QLabel* imgOn_ = nullptr;
    QLabel* imgOff_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QString shownStatus_;
    qreal picturesRatio_ = 0;

    struct TickAction {
        QAction* action;
        Tick tick;
        Caption caption;
    };
    std::vector<TickAction> ticks_;
    QAction* mnuClip_ = nullptr;
    QAction* mnuUndoAll_ = nullptr;
    QAction* mnuSuspend_ = nullptr;
    QAction* mnuExcluded_ = nullptr;
    QAction* mnuRegistry_ = nullptr;
    InstallerControls* installer_ = nullptr;
    QAction* mnuCalibrate_ = nullptr;
    QMenu* mnuOption_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    QMenu* mnuLanguage_ = nullptr;
    QAction* mnuEditor_ = nullptr;
    QAction* mnuJapanese_ = nullptr;
    QAction* mnuEnglish_ = nullptr;
    QAction* mnuContents_ = nullptr;
    QAction* mnuVerInfo_ = nullptr;
    // The language last applied, and what to do once it changed (the help document).
    Language language_ = Language::Japanese;
    std::function<void(Language)> languageChanged_;

    DiffWindows diffs_;
    KeptRunItems* keptRuns_ = nullptr;  // the items for kept runs, and a kept run shown

    // Puts the outer frame where the settings say, also when the frame comes late.
    WindowPlacer* placer_ = nullptr;

    std::vector<std::string> shownItems_;
    Picture shownIcon_ = Picture::Monitoring;
    bool iconShown_ = false;
    Picture shownPicture_ = Picture::Idle;
};

template <typename Command>
void frmTolmi::Run(Command command) {
    if (refreshing_ || closed_) return;
    command();
    Refresh();
}

}  // namespace tolmi
