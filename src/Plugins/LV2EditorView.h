#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

class QTimer;

namespace vorn {

class LV2AudioUnit;

// An LV2 plug-in's own X11 interface, embedded through suil into a native child
// window of ours. Its writes go to the unit's control ring; the values the unit last
// rendered go back to it at the idle rate, when its idle and resize interfaces run.
class LV2EditorView : public QWidget {
    Q_OBJECT
public:
    // The plug-in's interface inside `parent`, or nothing when it has none we can embed
    // (`refusal` then says why its library was not loaded, when that was the reason).
    static LV2EditorView* create(std::shared_ptr<LV2AudioUnit> unit, QWidget* parent, QString& refusal);
    ~LV2EditorView() override;

    // What the interface asked for when at least 50 × 50, else its window's size when
    // that is, else 600 × 400.
    QSize preferredSize() const;

    static constexpr int idleMilliseconds = 33;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LV2EditorView(std::shared_ptr<LV2AudioUnit> unit, QWidget* parent);
    bool instantiate(QString& refusal);
    void idle();
    void sendValues(bool all);
    uint32_t uiWindow() const;

    std::shared_ptr<LV2AudioUnit> unit; // kept while its interface may still write to it
    void* uiLibrary = nullptr; // the interface's code, loaded until the instance is gone
    SuilHost* host = nullptr;
    SuilInstance* instance = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    const LV2UI_Resize* resizeInterface = nullptr;
    QSize requested;
    std::vector<float> sent; // by port index
    LV2UI_Resize hostResize{};
    std::vector<LV2_Feature> featureStorage;
    std::vector<const LV2_Feature*> features;
    QTimer* ticker = nullptr;
};

} // namespace vorn
