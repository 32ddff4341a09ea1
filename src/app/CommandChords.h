#pragma once
// Two-keystroke command chords of the main window (Ctrl+P, Ctrl+N and so
// on). The tables depend on the interface language and name physical keys:
// a key is identified by the Latin legend of its key cap on the standard
// keyboard ('A'..'Z', ',' the comma key, '\'' the quote key, '/' the slash
// key), so with a Russian keyboard layout the same keys work (the key of
// the Russian letter П is 'G').

#include "base/Messages.h"

#include <QString>

class QKeyEvent;

namespace kvelt {

// The physical key of a key event, or 0 for a key the chords do not use.
// Latin letters are taken as they come; Cyrillic letters map to their key
// on the standard Russian layout; punctuation is resolved from the native
// scan code where the platform gives one (X11 and Wayland key codes).
char physicalKey(const QKeyEvent &event);
// The same from the parts of an event (qtKey as QKeyEvent::key(), the
// native scan code or 0, and whether that scan code is an X11/evdev code).
char physicalKey(int qtKey, quint32 scanCode, bool xkbScanCode);

// The Latin legend key carrying a Russian letter on the standard Russian
// layout (upper or lower case), or 0.
char keyOfRussianLetter(QChar letter);

class ChordMachine {
public:
    struct Result {
        bool consumed = false;  // the key is taken by the chords
        int command = 0;        // a command to post, or 0
    };

    explicit ChordMachine(Language lang = Language::English) : m_lang(lang) {}
    void setLanguage(Language lang) { m_lang = lang; m_prefix = 0; }
    Language language() const { return m_lang; }

    // A key-down (not a bare modifier key). key: physicalKey(), 0 for a key
    // outside the tables.
    Result keyPress(char key, bool ctrl, bool shift);
    char prefix() const { return m_prefix; }

private:
    Language m_lang;
    char m_prefix = 0;
};

// The chord of a command as shown in its menu item ("Ctrl+P, Ctrl+N"; in the
// Russian interface with the Russian legends, "Ctrl+П, Ctrl+С"), or empty.
QString chordText(int command, Language lang);

} // namespace kvelt
