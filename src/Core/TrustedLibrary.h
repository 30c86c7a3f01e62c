#pragma once

#include <QString>

namespace vorn {

// Opens a shared library whose code is about to run in our process, but only one
// that nobody but us (or root) can have changed: an absolute path to a regular file
// that only its owner can write, in a folder that only its owner can write (so no one
// else can put another file in its place). The library is loaded from the very file
// that was checked (through its descriptor), with RTLD_NOW | RTLD_LOCAL. The descriptor stays
// open while the library is loaded: the loader knows the library by that descriptor's
// name, and a name handed out again would make it answer with the old library.
class TrustedLibrary {
public:
    enum class Refusal { none, notAbsolute, cannotOpen, notRegular, writableByOthers, folderWritableByOthers, loader };
    struct Result {
        void* handle = nullptr;
        Refusal refusal = Refusal::none;
        QString loaderError; // dlerror() for Refusal::loader, naming `path`
        // The loader's latest error (of a later dlsym, say) as it names `path`; empty when none.
        QString takeLoaderError() const;
        QString path;
        QByteArray loadedAs; // the name the loader knows the file by
        // Why it was not loaded, in the user's words; `loaderFallback` stands in for a
        // loader refusal without a text of its own. Empty when it was loaded.
        QString reason(const QString& loaderFallback) const;
    };
    static Result open(const QString& path);
    // Unloads a library `open` loaded (once per open) and lets its descriptor go.
    static void close(void* handle);
};

} // namespace vorn
