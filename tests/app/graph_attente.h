// Waiting for the repaints of a surface in the headless tests: the next repaint asked for, then a
// quiet while with none (so that none asked for earlier can land in what the test looks at next).
#pragma once

#include "app/graph/imageflicker.h"
#include "tests/attente_evenements.h"

#include <QCoreApplication>
#include <QElapsedTimer>

inline void AttendAffichage(const TImageFlicker& s) {
    const int debut = s.NombrePeintures();
    int vu = debut;
    QElapsedTimer calme;
    calme.start();
    ServirJusqua([&] {
        if (s.NombrePeintures() != vu) {
            vu = s.NombrePeintures();
            calme.restart();
        } else if (vu != debut && calme.elapsed() >= 80) {
            // Once more, in case the process was held up past a repaint that fell due meanwhile.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (s.NombrePeintures() == vu) return true;
            vu = s.NombrePeintures();
            calme.restart();
        }
        return false;
    });
}
