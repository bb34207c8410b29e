#include "core/program/plandetravail/donneesplandetravail.h"

#include <cmath>
#include <limits>

namespace {
int gMaxTableur = 1;
int gMaxAfficheur = 1;
} // namespace

int TDonneesPlanDeTravail::NombreMaxFenetres(TTypeFenetre aType) {
    switch (aType) {
    case TF_Graphique: return 4;
    case TF_Tableur: return gMaxTableur;
    case TF_Afficheur: return gMaxAfficheur;
    case TF_Calcul: return 1;
    case TF_Avance: return 1;
    }
    return 0;
}

void TDonneesPlanDeTravail::InitNombreMaxFenetres(bool tableur, bool afficheur) {
    gMaxTableur = tableur ? 1 : 0;
    gMaxAfficheur = afficheur ? 1 : 0;
}

int32_t TDonneesPlanDeTravail::Echelle(int32_t valeur, int32_t actuel, int32_t ancien) {
    if (ancien == 0) return valeur;
    const double r = std::nearbyint(static_cast<double>(valeur) * actuel / ancien);
    constexpr double lim = std::numeric_limits<int32_t>::max();
    if (!(r == r)) return valeur;
    if (r > lim) return std::numeric_limits<int32_t>::max();
    if (r < -lim) return -std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

const TClasseInfo& TDonneesPlanDeTravail::StaticClassInfo() {
    using P = TProp<TDonneesPlanDeTravail>;
    using C = TDonneesPlanDeTravail;
    static const TClasseInfo info("TManagerPlanDeTravail", &TClassSauvegarde::StaticClassInfo(),
                                  FabriqueDe<TDonneesPlanDeTravail>,
                                  {
                                      P::Entier("MemFenetreSelectionnee", &C::fMemFenetreSelectionnee),
                                      P::Booleen("Maximiser", &C::FMaximiser),
                                      P::Booleen("BoiteParametreFerme", &C::FBoiteParametreFerme),
                                      P::Entier("TopMain", &C::FTopMain),
                                      P::Entier("LeftMain", &C::FLeftMain),
                                      P::Entier("WidthMain", &C::FWidthMain),
                                      P::Entier("HeightMain", &C::FHeightMain),
                                      P::Entier("AncienHauteurFond", &C::FAncienHauteurFond),
                                      P::Entier("AncienLargeurFond", &C::FAncienLargeurFond),
                                      P::Objet("Parametres", "TCollectionPDT", &C::FParametres),
                                  });
    return info;
}
