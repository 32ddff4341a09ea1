/*
 * sendKey builds one key event and delivers it synchronously to the window. typeWithCtrl brackets
 * a list of keys between a Ctrl press and release, then drains the event queue so the chord's
 * effects are visible on return.
 */
#pragma once
// Command chords typed as a user types them in widget tests: Ctrl held
// throughout, each key pressed and released.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWindow>
#include <initializer_list>

namespace kvelt::test {

struct Key {
    int code;
    QString text;
};

inline void sendKey(QWindow *window, QEvent::Type type, int code, Qt::KeyboardModifiers mods, const QString &text = {})
{
    QKeyEvent e(type, code, mods, text);
    QCoreApplication::sendEvent(window, &e);
}

inline void typeWithCtrl(QWindow *window, std::initializer_list<Key> keys, bool shift = false)
{
    // Shift, when requested, is carried only in each key's modifiers; no Shift press or release is
    // sent.
    const Qt::KeyboardModifiers mods = Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier);
    sendKey(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    for (const Key &k : keys) {
        sendKey(window, QEvent::KeyPress, k.code, mods, k.text);
        sendKey(window, QEvent::KeyRelease, k.code, mods, k.text);
    }
    sendKey(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::processEvents();
}

// The code is the character as passed and the text its lower case: latin('S') gives code 'S' with
// text "s".
inline Key latin(char c) { return {c, QString(QChar::fromLatin1(c).toLower())}; }
inline Key russian(char16_t c) { return {QChar(c).toUpper().unicode(), QString(QChar(c))}; }

} // namespace kvelt::test
