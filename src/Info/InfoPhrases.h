#pragma once

#include <QString>

namespace vorn {

// The fixed texts of a looked-up information text, in one information language:
// "de" German, "en" English, anything else Dutch. Each prefix ends where its value follows.
struct InfoPhrases {
    // Summary lines of a recording or a store match.
    QString released;
    QString albumOpen;  // then the album title
    QString albumClose; // then the year and ")"
    QString groupOrigin;
    QString plainOrigin;
    QString genre;
    // Fact lines of the artist's item.
    QString birthName;
    QString born;
    QString died;
    QString formed;
    QString disbanded;
    QString members;
    QString memberOf;
    QString factGenre;
    QString recordLabel;
    QString awards;
    // The fact block's heading before the name, the sources line, the song search's word.
    QString about;
    QString sources;
    QString songWord;

    static const InfoPhrases& of(const QString& lang);
    QString album(const QString& title, const QString& year) const { return albumOpen + title + albumClose + year + u')'; }
};

} // namespace vorn
