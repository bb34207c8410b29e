// The main window's work plan of the windowed benchmarks, off screen: its window area and tab bar
// made here and kept by the caller.
#pragma once

#include "app/main/managerplandetravail.h"
#include "core/program/plandetravail/donneesplandetravail.h"

#include <QMdiArea>
#include <QTabBar>

#include <memory>

namespace banc {

inline std::unique_ptr<TManagerPlanDeTravail> PlanHorsEcran(std::unique_ptr<QMdiArea>& fond,
                                                            std::unique_ptr<QTabBar>& classeur,
                                                            TLiaisonClasseurFenetre& liaison, int largeur,
                                                            int hauteur) {
    TDonneesPlanDeTravail::InitNombreMaxFenetres(true, true);
    fond = std::make_unique<QMdiArea>();
    fond->setFrameShape(QFrame::NoFrame);
    fond->resize(largeur, hauteur);
    fond->show();
    classeur = std::make_unique<QTabBar>();
    TManagerPlanDeTravail::TEnvironnement env;
    env.Fond = fond.get();
    env.ClasseurFenetre = classeur.get();
    env.Liaison = &liaison;
    return std::make_unique<TManagerPlanDeTravail>(env);
}

} // namespace banc
