#pragma once

#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

namespace vorn {

// A number typed and shown in the current locale ("1,5" under Dutch), with as many
// fraction digits as the value needs. The typed text is committed on Return or when the
// field is left; text that is no finite number keeps the stored value and shows it again.
class DecimalField : public QLineEdit {
    Q_OBJECT
public:
    DecimalField(std::function<double()> read, std::function<void(double)> write, int width,
                 QWidget* parent = nullptr);

    void showStored();
    static QString format(double value, const QLocale& locale);
    static std::optional<double> parse(const QString& text, const QLocale& locale);

protected:
    void changeEvent(QEvent* event) override;

private:
    void commit();

    std::function<double()> read;
    std::function<void(double)> write;
};

} // namespace vorn
