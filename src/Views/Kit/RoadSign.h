#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace vorn {

// The road number on its sign: white on red for motorways (A roads), black on yellow for
// every other road. The text is the road as the feed names it.
class RoadSign : public QWidget {
    Q_OBJECT
public:
    explicit RoadSign(const QString& road, QWidget* parent = nullptr);

    const QString& road() const { return text; }
    static QColor background(const QString& road);
    static QColor foreground(const QString& road);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text;
};

} // namespace vorn
