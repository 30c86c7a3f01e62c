#pragma once

#include "Console/DHDMapping.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vorn {

class ActionPicker;
class DHDLogicMenu;
class OneLineLabel;
struct DHDExport;

// One row of the table of console inputs: the kind of input (a choice only with the control
// API), its number or the learn prompt, the console's name for it, learning, the actions for
// on and off, and removal. The row shows what it is given and hands every edit back whole;
// it keeps nothing of its own, so a shown value outside the field's range is never written.
class DHDMappingRow : public QWidget {
    Q_OBJECT
public:
    struct State {
        DHDMapping mapping;
        bool learning = false;
        bool api = false;
        std::optional<QString> name;
        const DHDExport* exportData = nullptr; // none with the control API
    };
    struct Handlers {
        std::function<void(const std::function<void(DHDMapping&)>& edit)> edit;
        std::function<void()> learn;
        std::function<void()> remove;
    };

    DHDMappingRow(const State& state, Handlers handlers, QWidget* parent = nullptr);

    void showState(const State& state);

private:
    Handlers handlers;
    const DHDExport* shownExport = nullptr;
    QComboBox* source;
    QLabel* logicWord;
    QLabel* faderWord;
    QLabel* prompt;
    QSpinBox* number;
    DHDLogicMenu* menu;
    OneLineLabel* name;
    QPushButton* learn;
    ActionPicker* onAction;
    ActionPicker* offAction;
};

} // namespace vorn
