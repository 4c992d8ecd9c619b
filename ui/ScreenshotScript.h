#pragma once

#include <QObject>
#include <QString>

namespace tolmi {

class frmTolmi;

// Pictures of the window for the documentation, taken by the real program. Only active
// when TOLMI_SCREENSHOT names a path prefix P (tools/screenshot.sh sets it):
//   1. one second after start, the window is saved to P-running.png;
//   2. the script then waits for the file P.go to appear (it changes files meanwhile),
//      presses the start/stop button, and half a second later saves P-stopped.png;
//   3. then the window closes as if the user had closed it.
class ScreenshotScript final : public QObject {
    Q_OBJECT
  public:
    explicit ScreenshotScript(frmTolmi& window);

  private:
    void Save(const QString& suffix);
    void WaitForGo(int triesLeft);

    frmTolmi& window_;
    QString prefix_;
};

}  // namespace tolmi
