/*
 * Starts, stops and hands over one pair of ports on the program's JACK client. A start builds a
 * RunningUnit, has its ports made and linked on the server-call thread, and then take() lets it
 * render and keeps it as the current unit. The background start does the waiting on a serial queue
 * and settles the result on the main thread. Both starts, and the destructor, go through stop()
 * first, so a HardwareUnit holds at most one current unit.
 */
#include "Audio/Devices/HardwareUnit.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/Devices/JackConnection.h"
#include "Audio/Devices/RunningUnits.h"
#include "Core/MainThread.h"
#include "Core/SerialQueue.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace vorn {

namespace {

// On the server-call thread: the ports on the program's client, the links and the
// unit listed. Answers the failure; a refused link only fills `channelMap`.
std::optional<AudioMessage> putUnit(const std::shared_ptr<RunningUnit>& unit,
                                    const std::shared_ptr<JackConnection::Client>& client,
                                    const HardwareUnit::Texts& texts, std::optional<AudioMessage>& channelMap,
                                    const std::shared_ptr<RunningUnit>& previous) {
    int failedLink = 0;
    if (!RunningUnits::put(unit, client, failedLink, previous)) return AudioMessage(texts.notCreated);
    // 0 means that the links were made; another value goes into the text as its number, and the
    // unit still counts as started.
    if (failedLink != 0) channelMap = AudioMessage(texts.channelFailed).arg(failedLink);
    return std::nullopt;
}

// No failure means the unit was put on the client; a channelMap text may then still say that a
// link was refused.
struct Outcome {
    std::optional<AudioMessage> failure;
    std::optional<AudioMessage> channelMap;
};

// Everything a start waits for: the program's client and the device's ports, then
// the ports on the server-call thread (those of `previous` when it has them). Work
// that comes back after the caller gave up takes its ports back; until the caller
// takes the unit it never renders. The caller takes `previous` afterwards, whatever
// the outcome.
Outcome connectWaiting(const std::shared_ptr<RunningUnit>& unit, const HardwareUnit::Texts& texts,
                       uint32_t deviceID, const QList<HardwareUnit::Link>& links,
                       const std::shared_ptr<RunningUnit>& previous) {
    const auto client = JackConnection::shared();
    if (!client) return {AudioMessage(texts.noServer), {}};
    // A device that has gone has no name any more, so its id stands in for it in the failure text.
    const QString deviceName = AudioDeviceManager::deviceName(deviceID).value_or(QString::number(deviceID));
    const QStringList devicePorts = unit->direction == HardwareUnit::Direction::output
                                        ? AudioDeviceManager::playbackPorts(deviceID)
                                        : AudioDeviceManager::capturePorts(deviceID);
    if (devicePorts.isEmpty()) return {AudioMessage(texts.noDevice).arg(ENODEV).arg(deviceName), {}}; // gone
    if (!unit->process) return {AudioMessage(texts.notCreated), {}};
    for (const HardwareUnit::Link& link : links)
        unit->links.emplace_back(link.ourPort, devicePorts.value(link.deviceChannel)); // none past the last
    // The two functions below may run after this one has returned, so they share ownership of the
    // outcome and the unit and hold their own copy of the texts.
    auto outcome = std::make_shared<Outcome>();
    const bool answered = JackConnection::call(
        [unit, client, outcome, texts, previous] {
            outcome->failure = putUnit(unit, client, texts, outcome->channelMap, previous);
        },
        [unit, outcome] {
            if (!outcome->failure) RunningUnits::take(unit);
        });
    // The outcome is not read here: the server-call thread may still be writing it.
    if (!answered) return {AudioMessage(texts.noServer), {}};
    return *outcome;
}

// The starts that do not wait, one after another in the order asked, so that the
// ports come up in that order.
SerialQueue& startQueue() {
    static SerialQueue* queue = new SerialQueue(QStringLiteral("vorn.audio.unit-starts")); // a start may outlive main()
    return *queue;
}

} // namespace

HardwareUnit::HardwareUnit(Direction direction, Texts texts, QString portLeft, QString portRight)
    : direction(direction), texts(texts), sideNames{std::move(portLeft), std::move(portRight)} {}

HardwareUnit::~HardwareUnit() { stop(); }

// newUnit() copies the handler into the unit it makes, so a handler set later only counts from the
// next start.
void HardwareUnit::setRateChangeHandler(RateChangeFunction handler, void* context) {
    rateHandler = handler;
    rateContext = context;
}

std::shared_ptr<RunningUnit> HardwareUnit::newUnit(const QString& name, ProcessFunction function,
                                                   void* context) const {
    auto made = std::make_shared<RunningUnit>();
    made->direction = direction;
    made->process = function;
    made->context = context;
    made->rateHandler = rateHandler;
    made->rateContext = rateContext;
    made->name = name;
    made->portNames[0] = sideNames[0];
    made->portNames[1] = sideNames[1];
    return made;
}

std::optional<AudioMessage> HardwareUnit::start(const QString& name, uint32_t deviceID,
                                                const QList<Link>& links, ProcessFunction function,
                                                void* context) {
    // Taken out before stop(), which would otherwise remove the very ports this start wants to
    // take over.
    const auto previous = std::exchange(handedOver, nullptr);
    stop();
    channelMapFailure.reset();
    auto made = newUnit(name, function, context);
    Outcome outcome = connectWaiting(made, texts, deviceID, links, previous);
    if (previous) RunningUnits::take(previous); // still its own when the start did not take them over
    return take(std::move(made), std::move(outcome.failure), std::move(outcome.channelMap));
}

// Shared by the queue's thread and the main thread. The lock guards `done` and `outcome`; `unit`
// is moved out only once `done` is set, when the queue no longer uses it.
struct HardwareUnit::Background {
    std::shared_ptr<RunningUnit> unit;
    Started started;
    HardwareUnit* owner = nullptr; // main thread only; cleared once the answer was taken
    std::mutex lock;
    std::condition_variable cameBack;
    bool done = false;
    Outcome outcome;
};

void HardwareUnit::startInBackground(const QString& name, uint32_t deviceID, const QList<Link>& links,
                                     ProcessFunction function, void* context, Started started) {
    const auto previous = std::exchange(handedOver, nullptr);
    stop();
    channelMapFailure.reset();
    auto job = std::make_shared<Background>();
    job->unit = newUnit(name, function, context);
    job->started = std::move(started);
    job->owner = this;
    background = job;
    // The job captures no `this`: the queue works on the shared job and on copies, and reaches the
    // HardwareUnit only through `owner` on the main thread.
    startQueue().async([job, texts = texts, deviceID, links, previous] {
        Outcome outcome = connectWaiting(job->unit, texts, deviceID, links, previous);
        if (previous) RunningUnits::take(previous);
        {
            std::lock_guard lock(job->lock);
            job->outcome = std::move(outcome);
            job->done = true;
        }
        job->cameBack.notify_all();
        MainThread::post([job] {
            if (!job->owner) return; // taken by stop() meanwhile
            const auto failure = job->owner->settleBackground();
            // Called last, with the unit already settled, so the callback may stop or start this
            // unit again. Only the job is used here, no longer its owner.
            if (job->started) job->started(failure);
        });
    });
}

void HardwareUnit::waitForStart() {
    if (background) settleBackground();
}

// Needs a `background` to settle. Moving it out first makes sure one start is settled once, and
// clearing the owner turns the posted callback into a no-op. Blocks until the queue is done,
// except when that callback itself calls it, as `done` is set before the post.
std::optional<AudioMessage> HardwareUnit::settleBackground() {
    const std::shared_ptr<Background> job = std::move(background);
    job->owner = nullptr;
    Outcome outcome;
    {
        std::unique_lock lock(job->lock);
        job->cameBack.wait(lock, [&] { return job->done; });
        outcome = std::move(job->outcome);
    }
    return take(std::move(job->unit), std::move(outcome.failure), std::move(outcome.channelMap));
}

std::optional<AudioMessage> HardwareUnit::take(std::shared_ptr<RunningUnit> started,
                                               std::optional<AudioMessage> failure,
                                               std::optional<AudioMessage> channelMap) {
    // After a failure `unit` stays null, as stop() left it, so running() answers false.
    if (failure) return failure;
    channelMapFailure = std::move(channelMap);
    // From here on the process function may be called; until now the ports existed without
    // rendering.
    started->rendering.store(true);
    unit = std::move(started);
    return std::nullopt;
}

void HardwareUnit::stop() {
    // Settled first, because a start that succeeded becomes `unit` here and is then taken away
    // below like any other.
    if (background) settleBackground();
    if (handedOver) RunningUnits::take(std::exchange(handedOver, nullptr));
    if (!unit) return;
    RunningUnits::take(std::exchange(unit, nullptr));
}

void HardwareUnit::handOverTo(HardwareUnit& next) {
    // A start still under way is waited for, so its ports can be handed over too. Without a unit,
    // `next` keeps whatever it was handed before.
    if (background) settleBackground();
    if (!unit) return;
    RunningUnits::mute(*unit);
    if (next.handedOver) RunningUnits::take(std::exchange(next.handedOver, nullptr));
    // From now on `next` owns the ports: its next start reuses or removes them, and its stop()
    // removes them. A stop() on this unit no longer touches them.
    next.handedOver = std::exchange(unit, nullptr);
}

bool HardwareUnit::running() const { return unit && RunningUnits::running(*unit); }

QStringList HardwareUnit::portNames() const { return running() ? unit->fullPortNames() : QStringList(); }

double HardwareUnit::sampleRate() const { return running() ? double(RunningUnits::serverRate()) : 0.0; }

uint32_t HardwareUnit::bufferSize() const { return running() ? RunningUnits::serverPeriod() : 0; }

// Looks at the held unit and not at running(), so the count can still be read when the unit no
// longer runs, until stop() or a hand-over lets go of it.
uint64_t HardwareUnit::xrunCount() const { return unit ? unit->xruns.load() : 0; }

bool HardwareUnit::rateChanged() const { return unit && unit->rateChanged.load(); }

} // namespace vorn
