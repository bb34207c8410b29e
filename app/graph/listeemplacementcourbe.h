// Where each curve name went in a graph's top strip, the point searches of the mouse tools, and the
// notification that places a result curve where its source is shown.
#pragma once

#include <QString>

#include "shared/affichages.h"
#include "shared/courbes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TEnsembleAdaptation;

struct TEmplacementCourbe {
    TEmplacementCourbe(int aXDebut, int aXfin, const TGUID& aCourbe, const TGUID& aAffichage, bool aOrdonneePrincipale)
        : Xdebut(aXDebut), XFin(aXfin), OrdonneePrincipale(aOrdonneePrincipale), Courbe(aCourbe), Affichage(aAffichage) {}
    ComPtr<ICourbe2D> C2D() const;
    ComPtr<IAffichage> AFF() const;
    int Xdebut;
    int XFin;
    bool OrdonneePrincipale;
    TGUID Courbe;
    TGUID Affichage;
    bool NomAffiche = false;
    // The legend as drawn.
    QString Texte;
};

class TListeEmplacementCourbe {
public:
    TEmplacementCourbe& Ajoute(int aXDebut, int aXFin, ICourbe2D* aCourbe2D, const TGUID& aAffichage,
                               bool aOrdonneePrincipale);
    void Clear() { Fliste.clear(); }
    ComPtr<ICourbe2D> Retrouve(int x) const;
    ComPtr<IAffichage> RetrouveAffichage(int x) const;
    std::vector<std::string> RetrouvePlusPrincipale(int x) const;
    std::vector<std::string> RetrouvePlusSecondaire(int x) const;
    int RetourneIndex(ICourbe2D* aCourbe2D) const;
    const std::vector<std::unique_ptr<TEmplacementCourbe>>& Liste() const { return Fliste; }

    int Xmin1Plus = 0, Xmax1Plus = 0, Xmin2Plus = 0, Xmax2Plus = 0;

private:
    const TEmplacementCourbe* Trouve(int x) const;
    std::vector<std::unique_ptr<TEmplacementCourbe>> Fliste;
};

struct TInfoCourbeSurvole {
    bool OK = false;
    ComPtr<ICourbe2D> CourbeSurvolee;
    ComPtr<IAffichage> AffichageSurvolee;
    int NumeroPointEncours = -1;
};

// Remembers, per abscissa array, how many of its leading values are in ascending order with only NaN
// after them, so that point searches bisect such arrays instead of reading them whole. Points added
// after the known part are checked at the next search; Oublie (at each drawing of the curves) drops
// everything else the arrays may have undergone.
class TOrdreAbscisses {
public:
    // The length of the ascending part of x[0..n) when only NaN follow it; -1 when x is not so.
    int32_t PartieTriee(const double* x, int32_t n);
    void Oublie() { FEntrees.clear(); }
    // Forgets everything when the graph's count of curve drawings is no longer the one last seen.
    void Suit(int traces) {
        if (traces == FTraces) return;
        Oublie();
        FTraces = traces;
    }

private:
    struct TEntree {
        const double* X;
        int32_t N;
        int32_t Triee;
    };
    std::vector<TEntree> FEntrees;
    int FTraces = -1;
};

// The point nearest to column X (within limite pixels), then to row Y among those of that column.
// Abscissas known to be sorted (through ordre) are bisected; others are read whole.
bool RecherchePointProcheAbscisse(TEnsembleAdaptation& adaptation, const TGUID& graphe, int X, int limite,
                                  TGUID& courbe, bool& abscissePropre, bool& ordonneePrincipale,
                                  ComPtr<ICourbe2D>& vue, int& point, int Y, TOrdreAbscisses* ordre = nullptr);
void RecherchePointProche(TEnsembleAdaptation& adaptation, const TGUID& graphe, int X, TInfoCourbeSurvole& info, int Y);
// The linked curve's value at column X, read on the segment from its point nearest to X (the last of
// that column) to its neighbour towards X; sorted abscissas (known through ordre) are bisected.
void InterpolationCourbeLiee(TEnsembleAdaptation& adaptation, const TGUID& graphe, int X, ICourbe2D* courbe,
                             double& xReel, double& yPrincipal, double& ySecondaire, bool& surSecondaire, int& xa,
                             int& ya, int& xb, int& yb, TOrdreAbscisses* ordre = nullptr);
// Notification 48: aType, the option bits, and the three lines curve, source, name text.
void MemoriseEmplacementCourbe(const TGUID& aCourbe, const TGUID& aSource, int aType, const std::string& aNom,
                               const std::string& aGuidTexte, bool aOption1, bool aOption2, bool aOption3,
                               bool aOption4, bool aOption5, bool aOption6, bool aOption7, bool aOption8);
