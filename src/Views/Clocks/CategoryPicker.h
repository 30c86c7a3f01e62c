#pragma once

#include "Views/Kit/ElidedComboBox.h"

#include <QString>
#include <functional>

namespace vorn {

// The category of a category slot: the category list's names, and the stored name after
// them when the list lacks it, so that it stays shown until another one is chosen.
class CategoryPicker : public ElidedComboBox {
    Q_OBJECT
public:
    using Write = std::function<void(const QString&)>;

    explicit CategoryPicker(QWidget* parent = nullptr);

    // The list is read from the settings on every call.
    void setCategory(const QString& category, Write write);

private:
    Write write;
};

} // namespace vorn
