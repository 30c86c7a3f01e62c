#pragma once

#include <QByteArray>
#include <QStringList>

namespace vorn {

// The built-in simple remote page: one HTML document with its style and script inline,
// polling "/api/status" twice a second and pressing codes on "/api/press".
class RemotePage {
public:
    static const QByteArray& simplePage(); // Dutch, UTF-8
    // The English variant, by fixed replacements of the page's Dutch texts.
    static QByteArray english(const QByteArray& page);
    // Jingle pad colours by colour index, shared with the status document.
    static const QStringList& colors();
};

} // namespace vorn
