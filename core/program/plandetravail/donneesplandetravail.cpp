/*
 * Describes the saved state of the work plan and holds the arithmetic that makes a saved geometry
 * fit the current screen. Echelle scales a coordinate from the old background size to the new one,
 * BorneRectangle forces a rectangle into a zone, and TailleFondValide judges a background size.
 * The window limits are shared by the whole process and change through InitNombreMaxFenetres.
 */
#include "core/program/plandetravail/donneesplandetravail.h"

#include <algorithm>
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
    // Reached by a value outside the enumeration, for which no window is allowed.
    return 0;
}

void TDonneesPlanDeTravail::InitNombreMaxFenetres(bool tableur, bool afficheur) {
    gMaxTableur = tableur ? 1 : 0;
    gMaxAfficheur = afficheur ? 1 : 0;
}

int32_t TDonneesPlanDeTravail::Echelle(int32_t valeur, int32_t actuel, int32_t ancien) {
    // Without an old size there is no ratio, and the value stays as it is.
    if (ancien == 0) return valeur;
    // The product is taken in double, as it could overflow 32 bits. 100 with 1200 over 800 gives
    // 150; 5 with 1 over 2 gives 2.5, rounded to 2 in the default rounding mode.
    const double r = std::nearbyint(static_cast<double>(valeur) * actuel / ancien);
    constexpr double lim = std::numeric_limits<int32_t>::max();
    if (!(r == r)) return valeur;
    // Converting a double beyond the range of int32_t is undefined, so the result is limited
    // before the cast.
    if (r > lim) return std::numeric_limits<int32_t>::max();
    if (r < -lim) return -std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

void TDonneesPlanDeTravail::BorneRectangle(int32_t& left, int32_t& top, int32_t& width, int32_t& height,
                                           int32_t largeurZone, int32_t hauteurZone) {
    auto borne = [](int32_t& debut, int32_t& taille, int32_t zone) {
        // A zone of zero or less counts as 1, which keeps the bounds below in order.
        const int64_t z = std::max<int64_t>(zone, 1);
        // std::clamp needs its low bound not above the high one, so in a zone of 10 the minimum of
        // 20 drops to 10.
        const int64_t t = std::clamp<int64_t>(taille, std::min<int64_t>(TailleMinimale, z), z);
        taille = static_cast<int32_t>(t);
        // The size is settled first because it limits the start: in a zone of 800, start 700 and
        // size 300 give start 500.
        debut = static_cast<int32_t>(std::clamp<int64_t>(debut, 0, z - t));
    };
    borne(left, width, largeurZone);
    borne(top, height, hauteurZone);
}

bool TDonneesPlanDeTravail::TailleFondValide(int32_t largeur, int32_t hauteur) {
    constexpr int32_t Max = 100000;
    return largeur > 0 && hauteur > 0 && largeur <= Max && hauteur <= Max;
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
