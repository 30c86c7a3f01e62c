#pragma once

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>

#include <QByteArray>
#include <QString>
#include <memory>

namespace vorn {

// The code of an LV2 plug-in, opened through TrustedLibrary and nowhere else: lilv
// describes the plug-in, but its instances are made here from the library that was
// checked, so lilv never opens a file of its own choosing. The library stays loaded
// while this object lives; its instances must be freed before it goes.
class LV2Library {
public:
    // The library of `plugin` and the plug-in's descriptor in it, or nothing with
    // `error` set (a refused library says why).
    static std::shared_ptr<LV2Library> open(const LilvPlugin* plugin, QString& error);
    ~LV2Library();
    LV2Library(const LV2Library&) = delete;
    LV2Library& operator=(const LV2Library&) = delete;

    // A new instance in lilv's instance form (the lilv_instance_* calls and lilv's state
    // functions take it), or null when the plug-in refuses. Free it with `free`.
    LilvInstance* instantiate(double sampleRate, const LV2_Feature* const* features) const;
    static void free(LilvInstance* instance);

private:
    LV2Library() = default;
    void* handle = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    const LV2_Lib_Descriptor* libraryDescriptor = nullptr; // of a library that lists its plug-ins itself
    QByteArray bundlePath;
};

} // namespace vorn
