#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "store/ContentChange.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace tolmi {

class DiffLineModel;

// The diff window of one file: what changed in it since the start of the run, opened at
// the first difference. It shows a ContentChange and asks for the rest through its
// signals: the editor and the undo are the main window's to carry out.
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

    // The line of the current file the editor is opened at (1-based).
    int EditorLine() const { return editorLine_; }

  signals:
    void openEditorRequested(int line);
    void undoRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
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
    int firstChangeRow_ = -1;
    int editorLine_ = 1;
    bool scrolled_ = false;
};

}  // namespace tolmi
