/*
 * Embeds a plug-in's X11 interface in a Qt widget and keeps its controls in step with the audio
 * unit. create builds the view, and instantiate picks an interface, loads its library and starts
 * it through suil. From then on a timer drives idle, which passes changed port values to the
 * interface and lets it do its own work, while the interface's writes come back through a callback
 * given to suil. The destructor undoes this in reverse: timer, instance, host, library.
 */
#include "Plugins/LV2EditorView.h"

#include "Core/AppLanguage.h"
#include "Core/TrustedLibrary.h"
#include "Plugins/LV2AudioUnit.h"
#include "Plugins/LV2World.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstring>

namespace vorn {

namespace {

constexpr int smallestSide = 50;
const QSize fallbackSize(600, 400);

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool usable(const QSize& size) { return size.width() >= smallestSide && size.height() >= smallestSide; }

} // namespace

LV2EditorView* LV2EditorView::create(std::shared_ptr<LV2AudioUnit> unit, QWidget* parent, QString& refusal) {
    // Only an X11 desktop can hold an X11 interface.
    if (!unit || !x11Connection()) return nullptr;
    auto* view = new LV2EditorView(std::move(unit), parent);
    if (!view->instantiate(refusal)) {
        // The destructor copes with a half-built view, so this also frees a host or library that
        // instantiate had already got.
        delete view;
        return nullptr;
    }
    return view;
}

// NAN equals nothing, itself included, so a port that was never sent counts as changed. sent takes
// its size from the member unit, which is declared, and so set, before it.
LV2EditorView::LV2EditorView(std::shared_ptr<LV2AudioUnit> editedUnit, QWidget* parent)
    : QWidget(parent), unit(std::move(editedUnit)), sent(unit->ports().size(), NAN) {
    // The interface needs a real X11 window as its parent; the second attribute keeps Qt from
    // making the ancestors native too.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

LV2EditorView::~LV2EditorView() {
    if (ticker) ticker->stop();
    // The instance runs code from uiLibrary and was made with host, so it goes before both;
    // closing the library first would leave its cleanup pointing at unloaded code.
    if (instance) suil_instance_free(instance);
    if (host) suil_host_free(host);
    TrustedLibrary::close(uiLibrary);
}

bool LV2EditorView::instantiate(QString& refusal) {
    LV2World& world = LV2World::main();
    const LilvPlugin* plugin = unit->lilvPlugin();
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    const LilvUI* chosen = nullptr;
    const LilvNode* chosenType = nullptr;
    unsigned bestQuality = 0;
    LILV_FOREACH (uis, i, uis) {
        const LilvUI* ui = lilv_uis_get(uis, i);
        const LilvNode* type = nullptr;
        // An unsupported interface has quality 0 and never passes the comparison, so chosen stays
        // null when none can be embedded.
        const unsigned quality = lilv_ui_is_supported(ui, suil_ui_supported, world.node(LV2_UI__X11UI), &type);
        if (quality > bestQuality) {
            bestQuality = quality;
            chosen = ui;
            chosenType = type;
        }
    }
    bool made = false;
    // suil loads the interface's library by the name it is given: the one of the file
    // that was checked and is loaded already, so it gets that very file.
    TrustedLibrary::Result opened;
    if (chosen) {
        char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(chosen)), nullptr);
        opened = TrustedLibrary::open(binary ? QString::fromUtf8(binary) : QString());
        lilv_free(binary);
        if (!opened.handle) {
            refusal = L("LV2-bibliotheek %1 geweigerd: %2").arg(opened.path, opened.reason(L("bestand is geen bibliotheek")));
            chosen = nullptr;
        }
        uiLibrary = opened.handle;
    }
    if (chosen) {
        host = suil_host_new(
            [](SuilController controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
                // Float control values only; other protocols (atom messages) are not served.
                if (protocol == 0 && size == sizeof(float))
                    static_cast<LV2EditorView*>(controller)->unit->writeControl(port, *static_cast<const float*>(buffer));
            },
            [](SuilController controller, const char* symbol) -> uint32_t {
                for (const auto& port : static_cast<LV2EditorView*>(controller)->unit->ports())
                    if (port.symbol == QLatin1String(symbol)) return port.index;
                return LV2UI_INVALID_PORT_INDEX;
            },
            nullptr, nullptr);
        hostResize.handle = this;
        // Only notes the wish; preferredSize reads it later.
        hostResize.ui_resize = [](LV2UI_Feature_Handle handle, int width, int height) {
            auto* view = static_cast<LV2EditorView*>(handle);
            view->requested = QSize(width, height);
            return 0;
        };
        LV2URIDs& urids = LV2URIDs::shared();
        // The list is filled in one go before any address is taken, as later growth could move its
        // elements. It is a member, like hostResize, because the interface may use both after this
        // method returns.
        featureStorage = {
            {LV2_URID__map, urids.mapFeature()},
            {LV2_URID__unmap, urids.unmapFeature()},
            {LV2_UI__parent, reinterpret_cast<void*>(winId())},
            {LV2_UI__resize, &hostResize},
            {LV2_UI__idleInterface, nullptr},
        };
        for (const LV2_Feature& feature : featureStorage) features.push_back(&feature);
        features.push_back(nullptr);
        char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(chosen)), nullptr);
        instance = suil_instance_new(host, this, LV2_UI__X11UI, lilv_node_as_uri(lilv_plugin_get_uri(plugin)),
                                     lilv_node_as_uri(lilv_ui_get_uri(chosen)), lilv_node_as_uri(chosenType), bundle,
                                     opened.loadedAs.constData(), features.data());
        lilv_free(bundle);
        made = instance != nullptr;
    }
    // chosen, chosenType and the URIs taken from them belong to this collection, so it is freed
    // only after suil has used them.
    lilv_uis_free(uis);
    if (!made) return false;

    idleInterface = static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(instance, LV2_UI__idleInterface));
    resizeInterface = static_cast<const LV2UI_Resize*>(suil_instance_extension_data(instance, LV2_UI__resize));
    sendValues(true);
    ticker = new QTimer(this);
    ticker->setInterval(idleMilliseconds);
    connect(ticker, &QTimer::timeout, this, &LV2EditorView::idle);
    ticker->start();
    return true;
}

uint32_t LV2EditorView::uiWindow() const {
    // suil hands over an X11 window id in the form of a widget pointer, so the pointer's value is
    // the id; 0 stands for no window.
    return instance ? uint32_t(reinterpret_cast<uintptr_t>(suil_instance_get_widget(instance))) : 0;
}

QSize LV2EditorView::preferredSize() const {
    if (usable(requested)) return requested;
    if (xcb_connection_t* connection = x11Connection(); connection && uiWindow())
        if (xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, uiWindow()), nullptr)) {
            const QSize size(geometry->width, geometry->height);
            std::free(geometry);
            if (usable(size)) return size;
        }
    return fallbackSize;
}

void LV2EditorView::sendValues(bool all) {
    for (const auto& port : unit->ports()) {
        if (port.kind != LV2AudioUnit::Port::Kind::controlIn && port.kind != LV2AudioUnit::Port::Kind::controlOut)
            continue;
        float value = unit->controlValue(port.index);
        if (!all && value == sent[port.index]) continue;
        // sent is indexed by port.index, so indexes must stay below the number of ports. Protocol
        // 0 in the next call means a plain float.
        sent[port.index] = value;
        suil_instance_port_event(instance, port.index, sizeof value, 0, &value);
    }
}

void LV2EditorView::idle() {
    sendValues(false);
    if (idleInterface && idleInterface->idle(suil_instance_get_handle(instance)) != 0) {
        // The interface asks to be closed.
        ticker->stop();
        // Queued, so the window closes after this call has returned: closing may delete this view
        // while idle is still running.
        if (QWidget* top = QWidget::window(); top && top != this) QMetaObject::invokeMethod(top, "close", Qt::QueuedConnection);
    }
}

void LV2EditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    if (xcb_connection_t* connection = x11Connection(); connection && uiWindow()) {
        // X11 rejects a window side of 0, so a height of 0 goes out as 1.
        const uint32_t values[] = {uint32_t(std::max(1, size.width())), uint32_t(std::max(1, size.height()))};
        xcb_configure_window(connection, uiWindow(), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        // xcb buffers requests; without the flush the new size could wait until something else is
        // sent.
        xcb_flush(connection);
    }
    if (resizeInterface) resizeInterface->ui_resize(suil_instance_get_handle(instance), size.width(), size.height());
}

} // namespace vorn
