#pragma once

#include <QLabel>

namespace tolmi {

// A picture control that reacts to a click and never takes the keyboard focus.
class PictureBox final : public QLabel {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

}  // namespace tolmi
