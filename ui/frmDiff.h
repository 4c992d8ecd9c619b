#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "store/ContentChange.h"

class QAbstractItemView;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTreeView;

namespace tolmi {

class DiffLineModel;
class DiffNavigator;

// The diff window of one file: what changed in it since the start of the run, opened at
// the first difference; for a file the run found added, its content, every line added. It
// shows a ContentChange and asks for the rest through its signals: the editor and the undo
// are the main window's to carry out. Its keys (F7 and Alt+Down to the next change, Shift+F7
// and Alt+Up to the previous one, Ctrl+C) act on the view it shows, through that view's
// DiffNavigator; the status line says which change the current line is in.
class frmDiff : public QDialog {
    Q_OBJECT

  public:
    // `name` is the file's name as the report shows it (CP932).
    frmDiff(const std::string& name, ContentChange change, QWidget* parent = nullptr);
    ~frmDiff() override;

    // Both buttons start enabled when what they would act on is there: the file for the
    // editor, a copy that checks out for the undo.
    void SetEditorEnabled(bool enabled);
    void SetUndoEnabled(bool enabled);
    // The two sides' names in place of the start and now (CP932 texts read in the language
    // shown): a kept run's start and stop, or the stops of two runs.
    void SetSideNames(std::function<std::string()> oldSide, std::function<std::string()> newSide);

    // Puts `view`, another way of showing the change, above the lines; the lines are then
    // shown only while ShowLines(true).
    void AddView(QWidget* view);
    void ShowLines(bool shown);

    // The line of the current file the editor is opened at (1-based).
    int EditorLine() const { return editorLine_; }

  signals:
    void openEditorRequested(int line);
    void undoRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Gives `view` (its model set) the window's keys and status line.
    void AddView(QAbstractItemView* view);
    // The navigator of the view shown; nullptr when there is none.
    DiffNavigator* Shown() const;
    void MoveToChange(bool next);
    void ShowPosition();
    void ScrollToFirstChange();
    // A combo of the two encodings a side's lines can be read in, at `chosen`.
    QComboBox* MakeEncodingBox(const char* name, TextEncoding chosen);
    void EncodingChosen();
    // Every caption in the language the windows speak.
    void Retranslate();

    // The file's name and what changed, kept to say it again in another language.
    std::string name_;
    ContentChange change_;

    QLabel* lblNotes_;
    QComboBox* cboOldEncoding_ = nullptr;
    QComboBox* cboNewEncoding_ = nullptr;
    QLabel* lblOldEncoding_ = nullptr;
    QLabel* lblNewEncoding_ = nullptr;
    QTreeView* lstDiff_;
    DiffLineModel* lines_ = nullptr;
    QPushButton* cmdEditor_;
    QPushButton* cmdUndo_;
    QPushButton* cmdClose_;
    QStatusBar* staDiff_;
    QLabel* lblChange_;
    std::vector<DiffNavigator*> navigators_;
    int firstChangeRow_ = -1;
    int editorLine_ = 1;
    bool scrolled_ = false;
};

}  // namespace tolmi
