#pragma once

#include <QObject>
#include <QString>

namespace tolmi {

class frmTolmi;

// Pictures of the window for the documentation, taken by the real program. Only active
// when TOLMI_SCREENSHOT names a path prefix P (tools/screenshot.sh sets it):
//   1. one second after start, the window is saved to P-running.png;
//   2. the script then waits for the file P.go to appear (it changes files meanwhile), or
//      for P.suspend, on which it chooses 監視を保留して終了 and is done;
//   3. on P.go it presses the start/stop button, and half a second later saves
//      P-stopped.png;
//   4. when the report has an updated row, that row's diff window is opened, and half a
//      second later saved to P-diff.png and closed;
//   5. when the registry changed (レジストリの変更 enabled), that window is opened, and half a
//      second later saved to P-registry.png and closed;
//   6. then the window closes as if the user had closed it.
// TOLMI_SCREENSHOT_THEME=dark takes the pictures under Fusion with a dark palette.
// TOLMI_SCREENSHOT_COMPARE=1 instead opens, one second after start, the comparison of the two
// newest runs of the history, saves it half a second later to P-compare.png and closes.
class ScreenshotScript final : public QObject {
    Q_OBJECT
  public:
    explicit ScreenshotScript(frmTolmi& window);

  private:
    void Save(QWidget& widget, const QString& suffix);
    void WaitForGo(int triesLeft);
    void ShowADiff();
    void ShowRegistry();
    void ShowAComparison();

    frmTolmi& window_;
    QString prefix_;
};

}  // namespace tolmi
