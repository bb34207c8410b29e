/*
 * Holds a brake set-point profile and turns it into output samples, into the ten torque-law points
 * of the graphs, and back from dragged points. Segments cuts the profile into straight pieces
 * measured in whole samples, and Echantillons adds up their increments one sample at a time.
 * TexteLoiCouple and DeplaceLesPointLoiCouple share one text layout, so a change to either must be
 * made in both. The points are used in list order without sorting, and settings read from a
 * document go through CorrigeLecture in AfterSet.
 */
#include "app/acquisition/parametreconsignemoteur.h"

#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/flottant.h"

#include <algorithm>
#include <cmath>
#include <numeric>

const TClasseInfo& TParametreEtapeConsigneMoteur::StaticClassInfo() {
    using C = TParametreEtapeConsigneMoteur;
    using P = TProp<C>;
    static const TClasseInfo info("TParametreEtapeConsigneMoteur", &TCollectionItem::StaticClassInfo(), FabriqueDe<C>,
                                  {P::Reel("Abscisse", &C::Abscisse), P::Reel("Valeur", &C::Valeur)});
    return info;
}

// The item class given here is what makes the static_cast on Add() in AjouteUneEtape valid.
TCollectionEtapeConsigneMoteur::TCollectionEtapeConsigneMoteur()
    : TCollection(TParametreEtapeConsigneMoteur::StaticClassInfo()) {}

const TClasseInfo& TCollectionEtapeConsigneMoteur::StaticClassInfo() {
    // No factory is given, unlike the two other classes: the collection exists as a by-value
    // member of TParametreConsigneMoteur.
    static const TClasseInfo info("TCollectionEtapeConsigneMoteur", &TCollection::StaticClassInfo(), nullptr, {});
    return info;
}

const TClasseInfo& TParametreConsigneMoteur::StaticClassInfo() {
    using C = TParametreConsigneMoteur;
    using P = TProp<C>;
    static const TClasseInfo info("TParametreConsigneMoteur", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<C>,
                                  {P::Objet("ListeEtape", "TCollectionEtapeConsigneMoteur", &C::ListeEtape),
                                   P::Reel("ValeurInitiale", &C::ValeurInitiale),
                                   P::Reel("ValeurFinale", &C::ValeurFinale)});
    return info;
}

namespace {
// The infos are function-local statics, built on first call, so these file-scope registrations do
// not depend on initialization order.
const TEnregistreClasse enregistreEtape(TParametreEtapeConsigneMoteur::StaticClassInfo());
const TEnregistreClasse enregistreConsigne(TParametreConsigneMoteur::StaticClassInfo());

// NaN and both infinities give 0; finite values are clamped, so 130 gives 100.
double Pourcent(double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 100.0); }
} // namespace

TParametreConsigneMoteur::TParametreConsigneMoteur() : TClassSauvegarde(CreateSpeed) { InitValeur(); }

void TParametreConsigneMoteur::InitValeur() {
    ListeEtape.Clear();
    ValeurInitiale = 0;
    ValeurFinale = 100;
}

bool TParametreConsigneMoteur::AjouteUneEtape() {
    const int n = NombreEtapes();
    if (n >= NombreMaxEtapes) return false;
    const double a = n == 0 ? 0 : Etape(n - 1).Abscisse;
    const double v = n == 0 ? ValeurInitiale : Etape(n - 1).Valeur;
    auto* e = static_cast<TParametreEtapeConsigneMoteur*>(ListeEtape.Add());
    // Halfway to the end in both time and value: with the initial settings the first point is 50 %
    // / 50, the second 75 % / 75.
    e->Abscisse = (a + 100) / 2;
    e->Valeur = (ValeurFinale + v) / 2;
    return true;
}

bool TParametreConsigneMoteur::SupprimeUneEtape() {
    if (NombreEtapes() == 0) return false;
    ListeEtape.Delete(NombreEtapes() - 1);
    return true;
}

std::vector<TParametreDetailEtapeConsigneMoteur> TParametreConsigneMoteur::Segments(int32_t n) const {
    std::vector<TParametreDetailEtapeConsigneMoteur> s;
    if (n < 2) return s;
    const int k = NombreEtapes();
    // n samples are separated by n - 1 intervals, so one interval is this share of the duration; n
    // = 201 gives 0.5 %.
    const double unPoint = 100.0 / (n - 1);
    double fin = 0, precedente = ValeurInitiale;
    for (int i = 0; i <= k; ++i) {
        const double a = i < k ? Etape(i).Abscisse : 100;
        const double v = i < k ? Etape(i).Valeur : ValeurFinale;
        TParametreDetailEtapeConsigneMoteur d;
        // A point at or before its predecessor still gets one interval, which keeps the durations
        // positive. With n = 201, points at 60 then 40 give durations 60, 0.5 and 39.5.
        d.Duree = std::max(a - fin, unPoint);
        fin += d.Duree;
        d.Variation = v - precedente;
        precedente = v;
        s.push_back(d);
    }
    int32_t total = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        TParametreDetailEtapeConsigneMoteur& d = s[i];
        if (i + 1 < s.size()) {
            const double p = std::round((n - 1) * d.Duree / 100);
            // The bound is tested before the cast, since converting an out-of-range double to
            // int32_t is undefined.
            d.DureeEnPoint = std::isfinite(p) && p < 1e9 ? static_cast<int32_t>(p) : 1;
        } else {
            // The last segment takes what is left instead of its own rounding, so that rounding
            // errors do not move the end away from sample n - 1.
            d.DureeEnPoint = n - 1 - total;
        }
        // At least one sample per segment avoids a division by zero below. With very few samples
        // the ends can therefore pass n - 1; Echantillons stops at n whatever they are.
        d.DureeEnPoint = std::max(1, d.DureeEnPoint);
        d.Increment = d.Variation / d.DureeEnPoint;
        total += d.DureeEnPoint;
        d.Fin = total;
    }
    return s;
}

void TParametreConsigneMoteur::Echantillons(int32_t n, double te, std::vector<double>& x,
                                            std::vector<double>& y) const {
    x.assign(static_cast<size_t>(std::max(0, n)), 0);
    y.assign(x.size(), 0);
    if (n < 1) return;
    // With n = 1 this is the whole output: Segments returns nothing and the loop below does not
    // run, so s is not indexed.
    y[0] = ValeurInitiale;
    const std::vector<TParametreDetailEtapeConsigneMoteur> s = Segments(n);
    size_t c = 0;
    for (int32_t k = 1; k < n; ++k) {
        // Moving on by one segment per sample is enough because each segment holds at least one
        // sample.
        if (k > s[c].Fin && c + 1 < s.size()) ++c;
        y[static_cast<size_t>(k)] = y[static_cast<size_t>(k - 1)] + s[c].Increment;
        x[static_cast<size_t>(k)] = k * te;
    }
}

std::string TParametreConsigneMoteur::TexteLoiCouple(double d, int32_t n) const {
    std::string t;
    auto point = [&t](double valeur, double temps) { t += FloatToStr(valeur) + "\r\n" + FloatToStr(temps) + "\r\n"; };
    const int k = NombreEtapes();
    // Ten pairs in total: the initial value, the k points, then the final value repeated 9 - k
    // times, which is at least once with 8 points.
    point(ValeurInitiale, 0);
    for (int i = 0; i < k; ++i) point(Etape(i).Valeur, Etape(i).Abscisse * d / 100);
    // The points past the last one repeat it (the graph reads only number of points + 2).
    for (int i = k + 1; i < 10; ++i) point(ValeurFinale, n > 0 ? d * (n - 1) / n : d);
    return t;
}

// The numbers are all parsed and checked before the first assignment, which is what leaves the
// settings intact when an error is raised.
void TParametreConsigneMoteur::DeplaceLesPointLoiCouple(const std::string& aTexte, double d) {
    std::vector<double> v;
    size_t debut = 0;
    while (v.size() < 20 && debut <= aTexte.size()) {
        size_t fin = aTexte.find('\n', debut);
        if (fin == std::string::npos) fin = aTexte.size();
        std::string ligne = aTexte.substr(debut, fin - debut);
        if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
        // The line break ending the last pair leaves an empty remainder, which is the end of the
        // text and not an unreadable number.
        if (fin == aTexte.size() && ligne.empty()) break;
        double x = 0;
        if (!TexteVersFlottant(ligne, x) || !std::isfinite(x))
            LeveErreurNiveau1(i18n::_("Point de la consigne illisible : ") + ligne);
        v.push_back(x);
        debut = fin + 1;
    }
    if (v.size() < 20) LeveErreurNiveau1(i18n::_("Les points de la consigne sont incomplets."));
    if (!(d > 0) || !std::isfinite(d)) LeveErreurNiveau1(i18n::_("La durée de l'acquisition est incorrecte."));
    const int k = NombreEtapes();
    ValeurInitiale = Pourcent(v[0]);
    // Each pair is value then time, and the final value is pair k + 1: with one point it is at
    // index 4. Its time is not read back, as the end is fixed at 100 %.
    ValeurFinale = Pourcent(v[static_cast<size_t>(2 * (k + 1))]);
    for (int i = 0; i < k; ++i) {
        Etape(i).Valeur = Pourcent(v[static_cast<size_t>(2 * (i + 1))]);
        Etape(i).Abscisse = Pourcent(v[static_cast<size_t>(2 * (i + 1) + 1)] / d * 100);
    }
}

std::string TParametreConsigneMoteur::CorrigeLecture() {
    std::string lignes;
    auto ligne = [&](const std::string& nom, const std::string& avant, const std::string& apres) {
        // The placeholders are filled from left to right, each replacement taking the first one
        // remaining.
        std::string l = i18n::_("%s : %s remplacé par %s");
        for (const std::string& v : {nom, avant, apres}) l.replace(l.find("%s"), 2, v);
        lignes += (lignes.empty() ? "" : "\r\n") + l;
    };
    auto pourcent = [&](const std::string& nom, double& v, double defaut) {
        // Only NaN takes the default; an infinity goes to the nearer bound. A value already in
        // range compares equal and adds no line.
        const double c = std::isnan(v) ? defaut : std::clamp(v, 0.0, 100.0);
        if (c == v) return;
        ligne(nom, FloatToStr(v), FloatToStr(c));
        v = c;
    };
    if (NombreEtapes() > NombreMaxEtapes) {
        ligne(i18n::_("Points de définition"), std::to_string(NombreEtapes()), std::to_string(NombreMaxEtapes));
        while (NombreEtapes() > NombreMaxEtapes) SupprimeUneEtape();
    }
    pourcent(i18n::_("Valeur Initiale"), ValeurInitiale, 0);
    pourcent(i18n::_("Valeur finale"), ValeurFinale, 100);
    for (int i = 0; i < NombreEtapes(); ++i) {
        const std::string n = " " + std::to_string(i + 1);
        pourcent(i18n::_("Abscisse") + n, Etape(i).Abscisse, 10);
        pourcent(i18n::_("Valeur") + n, Etape(i).Valeur, 50);
    }
    return lignes;
}

void TParametreConsigneMoteur::AfterSet() {
    // The base class finishes first, then the values read are corrected and the report replaces
    // that of the previous read.
    TClassSauvegarde::AfterSet();
    CorrectionsLecture = CorrigeLecture();
}
