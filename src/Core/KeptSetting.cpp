/*
 * Stores the text that read() held back under a free key and logs that key.
 */
#include "Core/KeptSetting.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/KeptCopy.h"

namespace vorn {

void KeptSetting::keepAside() {
    if (!held) return;
    const QString aside = KeptCopy::freeName(key, [](const QString& name) { return Settings::contains(name); });
    Settings::setText(aside, *held);
    // Emptied so that a second call stops at the top.
    held.reset();
    AppLog::shared().log(AppLog::Kind::warning,
                         L("%1 onleesbaar; de oude waarde is bewaard als %2").arg(L(what), aside));
}

} // namespace vorn
