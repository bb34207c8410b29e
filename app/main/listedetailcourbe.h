// The document's contents as a paged list drawn on a layered surface: curves, representations (a
// curve drawn against another variable) and scalar constants; hover highlight, hints, paging, drags
// and deletion of the focused items.
#pragma once

#include "app/main/infodragdrop.h"
#include "shared/unknown.h"

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class TImageFlicker;
class TMonHint;
struct ICourbe2D;

enum TTypeGestion { TG_Courbe, TG_Representation, TG_Constante };

struct TInfoGestion {
    int PositionY = -1;
    int Hauteur = -1;
    int HauteurTitre = -1;
    int HauteurLigne = -1;
    int NbLigneParPage = -1;
    int NbPage = 1;
    int NbElement = -1;
    int PageCourante = 0;
    QRect RectSuivant{QPoint(-1, -1), QPoint(-2, -2)};
    QRect RectPrecedent{QPoint(-1, -1), QPoint(-2, -2)};
};

class TListeDetailCourbe : public QObject {
    Q_OBJECT
public:
    TListeDetailCourbe();
    ~TListeDetailCourbe() override;

    TImageFlicker* Flicker() const { return FFlicker; }
    void SetFlicker(TImageFlicker* f) { FFlicker = f; }
    QLineEdit* EditFocus() const { return FEditFocus; }
    void SetEditFocus(QLineEdit* e) { FEditFocus = e; }
    int IndexFocused() const { return FIndexFocused; }

    void Init();
    void CalculFond();
    void Resize();
    void Rafraichir();
    void SupprimerCourbeFocused();
    void DetermineIDFDrag(int aX, int aY, TInfoDragDrop& aInfoDragDrop);
    ComPtr<ICourbe2D> CourbeEnY(int aX, int aY);
    int ConstanteEnY(int aX, int aY);

    // Handlers of the surface and of the focus edit.
    void Flicker_MouseMove(int X, int Y, Qt::KeyboardModifiers Shift);
    void Flicker_MouseDown(QPoint position);
    void Flicker_Click(int X, int Y);
    void Flicker_DblClick(int X, int Y);
    void Flicker_MouseEnter();
    void Flicker_MouseLeave();
    void Flicker_StartDrag(QPoint positionEcran);
    void Flicker_EndDrag();
    void Flicker_KeyDown(int key);

    // The item under a point: its index and kind (-1 and OCS_Rien when nothing).
    void TrouveElement(int x, int y, int& index, TOnClickSur& kind);
    // Focus rectangle of the item under (x, y); (-1, -1, -1, -1) for nothing.
    QRect CalculFocus(int x, int y, Qt::KeyboardModifiers Shift);
    std::string TexteRepresentation(int i);
    std::string TexteConstante(int i);
    std::string TronqueTexte(const std::string& texte);
    bool TexteTropLarge(const std::string& texte);

    const TInfoGestion& InfoGestion(TTypeGestion t) const { return FTabInfoGestion[static_cast<size_t>(t)]; }
    int NbFocused() const { return FNbFocused; }
    TTypeGestion TypeFocused() const { return FTypeFocused; }
    int IndexHintDemande = -1;
    TOnClickSur CibleHintDemande = OCS_Rien;
    bool PrecClickDouble = false;
    int AncienPosX = -1, AncienPosY = -1;
    int MemDebutMultiSelection = -1;
    TMonHint* HintNomCourbe;

    static int HauteurTexteTitre, HauteurTexteNom, HauteurTextePetit;
    static QFont PoliceTitre();
    static QFont PoliceNom();
    static QFont PolicePetite();

    // Windows the list opens (curve and constant properties): given the GUID text, empty for none.
    std::function<void(const std::string&)> OnProprieteCourbe, OnProprieteConstante;
    // A curve about to be deleted (the spreadsheet drops its columns): its GUID text.
    std::function<void(const std::string&)> OnAvantSuppressionCourbe;
    // What the deletion question adds about the curves (GUID texts) about to be deleted: the columns
    // that read them; empty for nothing. Then, the curves (or constants) deleted, what depends on them
    // follows.
    std::function<std::string(const std::vector<std::string>&)> OnLecteursCourbes;
    std::function<void()> OnApresSuppressionCourbes;
    // The drag the surface begins (the program starts a real drag; tests record it).
    std::function<void(QPoint positionEcran)> OnDebutDrag;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MesureHauteursTexte();
    void CalculPage(TInfoGestion& g, int& premier, int& dernier);
    void TracePages(class QPainter& p, TInfoGestion& g);
    // The group's page numbers drawn; the painter left in the names' font and colour. Gives the first
    // and last element of the page shown.
    void DebutPage(class QPainter& p, TInfoGestion& g, int& premier, int& dernier);
    void DessineFlechePage(QPainter& p, const QRect& r, bool precedent);
    void TraceCourbes(QPainter& p);
    void TraceRepresentations(QPainter& p);
    void TraceConstantes(QPainter& p);
    std::vector<std::string> LignesRepresentations();
    bool TrouveFlechePage(int x, int y, TOnClickSur& kind);
    int TrouveLigne(const TInfoGestion& g, int y) const;
    void CalculBlocSelection(int index, int nbLigneParPage, int& s, int& c);
    void HintTest(TOnClickSur kind, int index);
    void SupprimeCourbeIndex(int j);
    int Largeur() const;
    // The left of what is drawn at x (from the left edge, w wide), mirrored in a language written
    // from right to left.
    int XLecture(int x, int w) const;

    std::array<TInfoGestion, 3> FTabInfoGestion;
    TImageFlicker* FFlicker = nullptr;
    std::vector<int> fWithTextAbscisse;
    std::vector<std::string> fIDFRepresentation;
    int fPositionXCentrePagePage = 0;
    int fDeltaYCentrePagePage = 0;
    int FNbFocused = 0;
    int FIndexFocused = -1;
    int FIndexFocusedMod = 0;
    TTypeGestion FTypeFocused = TG_Courbe;
    QLineEdit* FEditFocus = nullptr;
    QPoint FPositionPression;
    bool FPressionEnCours = false;
    bool FDragEnCours = false;
};
