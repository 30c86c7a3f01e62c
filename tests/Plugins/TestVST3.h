#pragma once

#include "TestVST3Probe.h"

#include <QString>
#include <dlfcn.h>

// The test VST3 bundles and the probe entry points of a loaded one.
namespace vorn::test {

inline QString testBundle(const char* name) {
    return QStringLiteral(VORN_TEST_VST3_DIR "/") + QLatin1String(name) + QStringLiteral(".vst3");
}

// The class ids of the gain and the delay in the test bundles.
inline const QString gainClassID = QStringLiteral("566F726E546573744761696E00000001");
inline const QString delayClassID = QStringLiteral("566F726E5465737444656C6100000002");

// An entry point of the named bundle's module; it must be loaded already.
template <typename Function>
Function probe(const char* bundle, const char* symbol) {
    const QByteArray library = (testBundle(bundle) + QStringLiteral("/Contents/x86_64-linux/") +
                                QLatin1String(bundle) + QStringLiteral(".so"))
                                   .toUtf8();
    void* handle = dlopen(library.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    auto function = reinterpret_cast<Function>(dlsym(handle, symbol));
    dlclose(handle); // only the reference this lookup took
    return function;
}

inline VornTestVST3Record& testRecord(const char* bundle = "VornTestGain") {
    return *probe<VornTestVST3Record* (*)()>(bundle, "vornTestVST3Record")();
}

inline void resetRecord(const char* bundle = "VornTestGain") { probe<void (*)()>(bundle, "vornTestVST3Reset")(); }

} // namespace vorn::test
