#pragma once

#include <QLineEdit>
#include <optional>

namespace vorn {

// A text field for an optional whole number in the widget's locale, following its
// changes. It commits on Return or on leaving: unreadable text brings back the stored
// value, an empty field commits an absent value, and text left as shown commits nothing.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    enum class Style {
        rounded, // any number is read and rounded to a whole one; shown without fraction digits
        year,    // whole numbers only, shown without group separators
    };

    explicit NumberField(Style style, QWidget* parent = nullptr);

    // The stored value. A field being typed in keeps the typed text until it commits.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return stored; }
    QString format(std::optional<double> value) const;

signals:
    void committed(std::optional<double> value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void commit();
    void showStored();

    Style style;
    std::optional<double> stored;
};

} // namespace vorn
