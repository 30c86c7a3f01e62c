#pragma once

#include <QWidget>

namespace vorn {

// A sunken well: dark gradient fill and a dark-to-light edge, no shadow.
class InsetBox : public QWidget {
    Q_OBJECT
public:
    explicit InsetBox(double cornerRadius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double radius;
};

} // namespace vorn
