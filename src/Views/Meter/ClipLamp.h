#pragma once

#include <QWidget>

namespace vorn {

// "CLIP" on a small lamp: lit in the on-air colour while the programme clipped lately.
class ClipLamp : public QWidget {
    Q_OBJECT
public:
    explicit ClipLamp(QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return lit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    bool lit = false;
    QString label;
};

} // namespace vorn
