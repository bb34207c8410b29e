// Where each curve name went in a graph's top strip, the point searches of the mouse tools, and the
// notification that places a result curve where its source is shown.
#pragma once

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

bool RecherchePointProcheAbscisse(TEnsembleAdaptation& adaptation, const TGUID& graphe, int X, int limite,
                                  TGUID& courbe, bool& abscissePropre, bool& ordonneePrincipale,
                                  ComPtr<ICourbe2D>& vue, int& point, int Y);
void RecherchePointProche(TEnsembleAdaptation& adaptation, const TGUID& graphe, int X, TInfoCourbeSurvole& info, int Y);
void InterpolationCourbeLiee(TEnsembleAdaptation& adaptation, const TGUID& graphe, int X, ICourbe2D* courbe,
                             double& xReel, double& yPrincipal, double& ySecondaire, bool& surSecondaire, int& xa,
                             int& ya, int& xb, int& yb);
// Notification 48: aType, the option bits, and the three lines curve, source, name text.
void MemoriseEmplacementCourbe(const TGUID& aCourbe, const TGUID& aSource, int aType, const std::string& aNom,
                               const std::string& aGuidTexte, bool aOption1, bool aOption2, bool aOption3,
                               bool aOption4, bool aOption5, bool aOption6, bool aOption7, bool aOption8);
