/*
 * Opens a plug-in's library, finds the plug-in's descriptor in it and makes instances from that
 * descriptor. open takes the path from lilv, has TrustedLibrary load it and searches the library's
 * list by URI; the object it returns owns the handle that its instances depend on. free undoes
 * instantiate, and the destructor unloads the code last.
 */
#include "Plugins/LV2Library.h"

#include "Core/AppLanguage.h"
#include "Core/TrustedLibrary.h"

#include <cstring>
#include <dlfcn.h>

namespace vorn {

namespace {

// Empty when the node is missing, is not a URI or is not a file URI.
QString localPath(const LilvNode* uri) {
    if (!uri || !lilv_node_is_uri(uri)) return {};
    char* path = lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr);
    if (!path) return {};
    QString text = QString::fromUtf8(path);
    lilv_free(path);
    return text;
}

} // namespace

std::shared_ptr<LV2Library> LV2Library::open(const LilvPlugin* plugin, QString& error) {
    const QString path = localPath(lilv_plugin_get_library_uri(plugin));
    const TrustedLibrary::Result opened = TrustedLibrary::open(path);
    if (!opened.handle) {
        error = L("LV2-bibliotheek %1 geweigerd: %2").arg(path, opened.reason(L("bestand is geen bibliotheek")));
        return nullptr;
    }
    std::shared_ptr<LV2Library> library(new LV2Library);
    // From here on the object owns the handle, so an early return closes it through the
    // destructor.
    library->handle = opened.handle;
    QString bundle = localPath(lilv_plugin_get_bundle_uri(plugin));
    if (!bundle.endsWith(u'/')) bundle += u'/';
    library->bundlePath = bundle.toUtf8();

    // The two ways a library lists its plug-ins: by the library's own descriptor
    // (made for this bundle) or by a plain index.
    const char* uri = lilv_node_as_uri(lilv_plugin_get_uri(plugin));
    using LibraryEntry = const LV2_Lib_Descriptor* (*)(const char*, const LV2_Feature* const*);
    using PluginEntry = const LV2_Descriptor* (*)(uint32_t);
    static const LV2_Feature* const noFeatures[] = {nullptr};
    // The choice rests on which symbol exists: a library whose lv2_lib_descriptor returns null is
    // not asked again through lv2_descriptor. Either list ends at the first null entry.
    if (auto entry = reinterpret_cast<LibraryEntry>(dlsym(opened.handle, "lv2_lib_descriptor"))) {
        library->libraryDescriptor = entry(library->bundlePath.constData(), noFeatures);
        for (uint32_t i = 0; library->libraryDescriptor && !library->descriptor; ++i) {
            const LV2_Descriptor* found = library->libraryDescriptor->get_plugin(library->libraryDescriptor->handle, i);
            if (!found) break;
            if (found->URI && std::strcmp(found->URI, uri) == 0) library->descriptor = found;
        }
    } else if (auto list = reinterpret_cast<PluginEntry>(dlsym(opened.handle, "lv2_descriptor"))) {
        for (uint32_t i = 0; !library->descriptor; ++i) {
            const LV2_Descriptor* found = list(i);
            if (!found) break;
            if (found->URI && std::strcmp(found->URI, uri) == 0) library->descriptor = found;
        }
    }
    if (!library->descriptor) {
        error = L("LV2-plugin niet gevonden in zijn bibliotheek %1").arg(path);
        return nullptr;
    }
    return library;
}

LV2Library::~LV2Library() {
    // cleanup is code in the library, so it runs before the library is closed.
    if (libraryDescriptor && libraryDescriptor->cleanup) libraryDescriptor->cleanup(libraryDescriptor->handle);
    TrustedLibrary::close(handle);
}

LilvInstance* LV2Library::instantiate(double sampleRate, const LV2_Feature* const* features) const {
    LV2_Handle made = descriptor->instantiate(descriptor, sampleRate, bundlePath.constData(), features);
    if (!made) return nullptr;
    // Allocated with new and without lilv's own data, so it has to be released by free below and
    // not by lilv_instance_free.
    return new LilvInstance{descriptor, made, nullptr};
}

void LV2Library::free(LilvInstance* instance) {
    if (!instance) return;
    if (instance->lv2_descriptor->cleanup) instance->lv2_descriptor->cleanup(instance->lv2_handle);
    delete instance;
}

} // namespace vorn
