// Serving the Qt events in the tests while waiting, asleep while none is due instead of spinning: a
// 5 ms timer wakes the wait, so that a condition set by another thread, or a message landing on a
// socket, is seen as soon.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// The bound of a wait for what the test expects to happen: a minute, far beyond what a loaded
// machine takes, so that it only says "does not hang".
inline constexpr int kAttenteEvenement = 60000;

// Serves the events until the condition holds or ms milliseconds have passed; whether it holds.
// The condition is asked first, then once after each serving, so it may keep state.
inline bool ServirJusqua(const std::function<bool()>& condition, int ms = kAttenteEvenement) {
    QElapsedTimer t;
    t.start();
    QTimer reveil;
    reveil.start(5);
    bool tenue = condition();
    while (!tenue && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        tenue = condition();
    }
    return tenue;
}

// Serves the events for ms milliseconds.
inline void Servir(int ms) {
    ServirJusqua([] { return false; }, ms);
}
