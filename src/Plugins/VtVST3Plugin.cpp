/*
 * Loads VST3 bundles on Linux and joins their effects and editors to Qt. loadBundle gets a factory
 * through factoryForBundle, has an effect made from it and wraps that in a plug-in object, which
 * forwards setup, state and latency calls, while audio enters through VtVST3Process.
 * makeEditorView attaches the effect's view to a native child window, and one frame object serves
 * that view's resize requests, file descriptors and timers. A view must be closed before its
 * effect goes, and its run loop clients must go with it, because they hold bare handler pointers.
 */
#include "Plugins/VtVST3Plugin.h"

#include "Core/TrustedLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <map>

namespace vorn {

using namespace vst3;

namespace {

// The folder of a bundle that holds the code for the processor we run on.
#if defined(__x86_64__)
constexpr const char* architectureFolder = "x86_64-linux";
#elif defined(__aarch64__)
constexpr const char* architectureFolder = "aarch64-linux";
#elif defined(__i386__)
constexpr const char* architectureFolder = "i386-linux";
#else
#error "no VST3 folder name known for this processor"
#endif

// The largest editor a window is made for; bigger requests are cut to it.
constexpr int32_t largestEditorSide = 16384;

QString invalidBundle() { return QStringLiteral("geen geldige VST3-bundle"); }

std::map<QString, IPluginFactory*>& factoryCache() {
    static std::map<QString, IPluginFactory*> cache; // main thread only; kept to the end of the process
    return cache;
}

QByteArray toBytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// An absent state becomes an empty vector, so the effect can't tell a missing state from an empty
// one.
std::vector<uint8_t> fromBytes(const std::optional<QByteArray>& bytes) {
    if (!bytes) return {};
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

// Keeps a side between 1 and the maximum: 0 or a negative side becomes 1, and 20000 becomes 16384.
int32_t clampSide(int32_t side) { return std::clamp(side, int32_t(1), largestEditorSide); }

} // namespace

// ---- the factory --------------------------------------------------------------

IPluginFactory* factoryForBundle(const QString& bundlePath, QString& error) {
    auto& cache = factoryCache();
    // A hit returns before ModuleEntry is looked up again. Only successes are stored, so a bundle
    // that failed goes through all the steps at the next request.
    if (const auto hit = cache.find(bundlePath); hit != cache.end()) return hit->second;

    // "<name>.vst3/Contents/<processor>-linux/<name>.so"; the path comes from the
    // settings, so only a library nobody else can have changed is opened.
    const QString bundle = QDir::cleanPath(bundlePath);
    // The name is taken from the cleaned path, because a trailing slash would leave fileName
    // empty.
    QString name = QFileInfo(bundle).fileName();
    if (!bundlePath.startsWith(u'/') || !name.endsWith(QLatin1String(".vst3"), Qt::CaseInsensitive)) {
        error = invalidBundle();
        return nullptr;
    }
    // Cuts the five characters of ".vst3" in whatever case. On x86-64, "/plugins/Echo.vst3" leads
    // to "/plugins/Echo.vst3/Contents/x86_64-linux/Echo.so".
    name.chop(5);
    const QString library =
        bundle + QStringLiteral("/Contents/") + QLatin1String(architectureFolder) + u'/' + name + QStringLiteral(".so");
    const TrustedLibrary::Result opened = TrustedLibrary::open(library);
    if (!opened.handle) {
        // A bundle without its library is no bundle; any other refusal says why.
        error = opened.refusal == TrustedLibrary::Refusal::cannotOpen ? invalidBundle()
                                                                       : opened.reason(QStringLiteral("plugin is niet te laden"));
        return nullptr;
    }
    // From here on the code stays loaded, whatever happens next.
    if (auto entry = reinterpret_cast<ModuleEntryFunction>(dlsym(opened.handle, "ModuleEntry"))) {
        if (!entry(opened.handle)) {
            error = QStringLiteral("plugin weigerde te starten (ModuleEntry)");
            return nullptr;
        }
    }
    // Looked up after ModuleEntry, so the module has initialised itself before it is asked for a
    // factory. A module that doesn't export ModuleEntry gets this far too.
    auto getFactory = reinterpret_cast<GetFactoryFunction>(dlsym(opened.handle, "GetPluginFactory"));
    IPluginFactory* factory = getFactory ? getFactory() : nullptr;
    if (!factory) {
        error = QStringLiteral("geen VST3-factory in deze bundle");
        return nullptr;
    }
    cache[bundlePath] = factory;
    return factory;
}

// The cast is unchecked: the handle must be the pointer processHandle gives, and its effect must
// outlive the call.
void VtVST3Process(void* handle, float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    if (handle) static_cast<VST3Effect*>(handle)->process(inputs, outputs, frames);
}

// ---- the editor's container and frame -------------------------------------------

VtVST3EditorContainer::VtVST3EditorContainer(QWidget* parent) : QWidget(parent) {
    // The editor needs a real X11 window as its parent. Without the second attribute, Qt would
    // make the ancestors native as well.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

VtPlugFrame::VtPlugFrame() = default;

VtPlugFrame::~VtPlugFrame() { dropRunLoopClients(); }

// Destroying a notifier or timer also ends its connection, so no later event reaches a handler of
// an editor that has gone.
void VtPlugFrame::dropRunLoopClients() {
    events.clear();
    timers.clear();
}

tresult VtPlugFrame::queryInterface(const TUID interfaceID, void** obj) {
    if (!obj) return kInvalidArgument;
    // The two interfaces are separate bases with different addresses, so each answer needs its own
    // cast. FUnknown is always answered through IPlugFrame, which keeps the object's identity the
    // same for every request.
    if (FUnknown::iid.matches(interfaceID) || IPlugFrame::iid.matches(interfaceID)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (IRunLoop::iid.matches(interfaceID)) {
        *obj = static_cast<IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult VtPlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (!view || !newSize) return kInvalidArgument;
    // Only the size of the rectangle counts, not its position: left 10 and right 810 give a width
    // of 800.
    const int32_t width = clampSide(newSize->right - newSize->left);
    const int32_t height = clampSide(newSize->bottom - newSize->top);
    // An editor that asks again from inside the onSize below would never stop.
    if (resizing) return kResultOk;
    resizing = true;
    if (container) {
        container->resize(width, height);
        QWidget* window = container->window();
        // The surrounding window gets the same size as the container. A container without a parent
        // is its own window and was resized just above.
        if (window && window != container.data()) window->resize(width, height);
    }
    ViewRect rect{0, 0, width, height};
    view->onSize(&rect);
    resizing = false;
    return kResultOk;
}

tresult VtPlugFrame::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (!handler || fd < 0) return kInvalidArgument;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The notifier is also the context object of the connection, so the lambda with its bare
    // handler pointer can't outlive it.
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [handler, fd] { handler->onFDIsSet(fd); });
    events.push_back({handler, std::move(notifier)});
    return kResultOk;
}

tresult VtPlugFrame::unregisterEventHandler(IEventHandler* handler) {
    const auto before = events.size();
    // A handler may be registered for several descriptors; all its entries go at once. An
    // unchanged size means it was unknown.
    std::erase_if(events, [handler](const EventClient& client) { return client.handler == handler; });
    return events.size() == before ? kInvalidArgument : kResultOk;
}

tresult VtPlugFrame::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
    if (!handler || milliseconds == 0) return kInvalidArgument;
    auto timer = std::make_unique<QTimer>();
    // The cap of one minute also keeps the cast to int in range: a request for 90000 ms fires
    // every 60000 ms.
    timer->setInterval(int(std::min<TimerInterval>(milliseconds, 60'000)));
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [handler] { handler->onTimer(); });
    timer->start();
    timers.push_back({handler, std::move(timer)});
    return kResultOk;
}

tresult VtPlugFrame::unregisterTimer(ITimerHandler* handler) {
    const auto before = timers.size();
    std::erase_if(timers, [handler](const TimerClient& client) { return client.handler == handler; });
    return timers.size() == before ? kInvalidArgument : kResultOk;
}

// ---- the plug-in -------------------------------------------------------------------

std::vector<VST3ClassInfo> VtVST3Plugin::effectClassesInBundle(const QString& bundlePath) {
    QString ignored;
    IPluginFactory* factory = factoryForBundle(bundlePath, ignored);
    return factory ? listEffectClasses(factory) : std::vector<VST3ClassInfo>();
}

std::shared_ptr<VtVST3Plugin> VtVST3Plugin::loadBundle(const QString& bundlePath, const QString& classID,
                                                      QString* error) {
    QString failure;
    IPluginFactory* factory = factoryForBundle(bundlePath, failure);
    std::unique_ptr<VST3Effect> effect;
    // The failure text comes from whichever step failed: finding the factory or creating the
    // effect. The caller's error string is left untouched on success.
    if (factory) {
        std::string text;
        effect = VST3Effect::create(factory, classID.toStdString(), text);
        if (!effect) failure = QString::fromStdString(text);
    }
    if (!effect) {
        if (error) *error = failure;
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<VtVST3Plugin>(new VtVST3Plugin(std::move(effect)));
}

// Members are initialised in the order of their declaration. The effect must stay declared before
// the three texts, because they are read from it after the move.
VtVST3Plugin::VtVST3Plugin(std::unique_ptr<VST3Effect> made)
    : effect(std::move(made)), pluginName(QString::fromStdString(effect->name())),
      pluginVendor(QString::fromStdString(effect->vendor())),
      pluginClassID(QString::fromStdString(effect->classID())) {}

VtVST3Plugin::~VtVST3Plugin() {
    // The view came from the effect, so it is detached and released while the effect still exists.
    closeEditor();
    effect.reset();
}

bool VtVST3Plugin::setupWithSampleRate(double sampleRate, int32_t maxFrames) {
    return effect && effect->setup(sampleRate, maxFrames);
}

void VtVST3Plugin::stopProcessing() {
    if (effect) effect->stop();
}

int32_t VtVST3Plugin::latencySamples() const { return effect ? int32_t(effect->latencySamples()) : 0; }

bool VtVST3Plugin::takeLatencyChanged() { return effect && effect->takeLatencyChanged(); }

// Nothing means that the effect gave no state; an empty array means that it succeeded with zero
// bytes.
std::optional<QByteArray> VtVST3Plugin::componentState() {
    std::vector<uint8_t> bytes;
    if (!effect || !effect->getComponentState(bytes)) return std::nullopt;
    return toBytes(bytes);
}

std::optional<QByteArray> VtVST3Plugin::controllerState() {
    std::vector<uint8_t> bytes;
    if (!effect || !effect->getControllerState(bytes)) return std::nullopt;
    return toBytes(bytes);
}

void VtVST3Plugin::restoreComponentState(const std::optional<QByteArray>& component,
                                         const std::optional<QByteArray>& controller) {
    if (effect) effect->setState(fromBytes(component), fromBytes(controller));
}

VtVST3EditorContainer* VtVST3Plugin::makeEditorView(QWidget* parent) {
    if (!effect) return nullptr;
    // All views share the one frame and its client lists, so the previous view must be gone before
    // a new one uses them.
    closeEditor();
    IPlugView* made = effect->createEditorView();
    if (!made) return nullptr;
    ViewRect size{};
    if (made->getSize(&size) != kResultOk || size.right <= size.left || size.bottom <= size.top)
        size = {0, 0, 600, 400};
    auto* container = new VtVST3EditorContainer(parent);
    container->resize(clampSide(size.right - size.left), clampSide(size.bottom - size.top));
    frame.container = container;
    // The frame is set before attaching, so an editor can already register descriptors and timers
    // or ask for a size during attached.
    made->setFrame(&frame);
    const auto window = reinterpret_cast<void*>(container->winId());
    // The view isn't stored yet, so closeEditor wouldn't clean up after a refusal. Everything is
    // undone here, including clients that the editor registered during the attempt.
    if (made->attached(window, kPlatformTypeX11EmbedWindowID) != kResultOk) {
        made->setFrame(nullptr);
        made->release();
        frame.container = nullptr;
        frame.dropRunLoopClients();
        delete container;
        return nullptr;
    }
    view = made;
    return container;
}

bool VtVST3Plugin::editorCanResize() const { return view && view->canResize() == kResultTrue; }

void VtVST3Plugin::editorResizedTo(double width, double height) {
    if (!view) return;
    // Clamping comes before the cast because converting a double outside the range of int32_t is
    // undefined. A width of 640.9 becomes 640, and 0 becomes 1.
    ViewRect rect{0, 0, clampSide(int32_t(std::trunc(std::clamp(width, 0.0, double(largestEditorSide))))),
                  clampSide(int32_t(std::trunc(std::clamp(height, 0.0, double(largestEditorSide)))))};
    // The view may adjust the rectangle here, and onSize then gets the adjusted one.
    view->checkSizeConstraint(&rect);
    view->onSize(&rect);
}

// The clients are dropped only after removed, so the editor can still unregister them itself. The
// container is merely forgotten, not deleted: it stays with its Qt parent. A second call finds no
// view and does nothing.
void VtVST3Plugin::closeEditor() {
    if (!view) return;
    view->removed();
    view->setFrame(nullptr);
    view->release();
    view = nullptr;
    frame.dropRunLoopClients();
    frame.container = nullptr;
}

} // namespace vorn
