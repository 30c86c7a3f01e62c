#include "Traffic/TrafficSpeech.h"

namespace vorn {

TrafficSpeech& TrafficSpeech::shared() {
    static TrafficSpeech* const service = new TrafficSpeech; // lives for the whole run
    return *service;
}

} // namespace vorn
