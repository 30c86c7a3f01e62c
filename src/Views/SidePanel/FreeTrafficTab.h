#pragma once

#include "Views/Windows/ServiceHooks.h"

#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vorn {

// The side panel's traffic jams: the total, the feed's error when there is one, and every
// jam of the last fetch, the longest first; a button opens the traffic window. Follows the
// traffic service through the views' hooks and applies none of its filters.
class FreeTrafficTab : public QWidget {
    Q_OBJECT
public:
    using Item = ServiceHooks::TrafficItem;

    // The jams of the items, longest first; jams of one length keep their order.
    static std::vector<Item> jams(const std::vector<Item>& items);
    static QString total(const std::vector<Item>& jams); // "1 file · 3 km", "2 files · 4 km"
    static QString place(const Item& item);              // `between`, else "from → to"
    static QString length(const Item& item);             // "%.0f km"; empty at 0 km
    static QString delay(const Item& item);              // "+12 min"; empty below a minute

    explicit FreeTrafficTab(ServiceHooks& hooks, QWidget* parent = nullptr);

    QLabel* totalLabel() const { return totalText; }
    QLabel* errorLabel() const { return errorText; }
    QPushButton* windowButton() const { return openButton; }
    QWidget* jamList() const { return listBlock; }

private:
    void refresh();
    QWidget* row(const Item& jam) const;

    ServiceHooks& hooks;
    QLabel* totalText;
    QPushButton* openButton;
    QLabel* errorText;
    QWidget* listBlock;
    QVBoxLayout* listStack;
};

} // namespace vorn
