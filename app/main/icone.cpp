/*
 * Builds a bar of small buttons from constant tables and keeps two facts per button: whether the
 * user wants it (Etat) and whether it is locked (Inhibe). The order of TTypeBouton ties the parts
 * together, as it indexes the definitions, the type names, the translated table and the item list.
 * The constructor creates the items, then the state text sets Etat, the locks set Inhibe, and
 * Ajuste shows and places what passes both. Clicks and enabled states go through FMenu, which
 * turns a button's menu name into a QAction. A bar without a panel runs the same state logic with
 * null Button pointers.
 */
#include "app/main/icone.h"

#include "core/base/langue/i18n.h"
#include "core/program/configurations.h"
#include "core/program/configurationfonctionreseau.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QEvent>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cctype>

namespace {

#include "data/Icones/00_nouveau.xpm"
#include "data/Icones/01_ouvrir.xpm"
#include "data/Icones/02_importexport.xpm"
#include "data/Icones/03_enregistrer.xpm"
#include "data/Icones/04_enregistrersous.xpm"
#include "data/Icones/05_imprimer.xpm"
#include "data/Icones/06_quitter.xpm"
#include "data/Icones/07_feuilledenotes.xpm"
#include "data/Icones/08_avi.xpm"
#include "data/Icones/09_calcul.xpm"
#include "data/Icones/10_copiegraphique.xpm"
#include "data/Icones/11_options.xpm"
#include "data/Icones/12_tableur.xpm"
#include "data/Icones/13_modelisation.xpm"
#include "data/Icones/14_mesuresauto.xpm"
#include "data/Icones/15_acquisition.xpm"
#include "data/Icones/16_emission.xpm"
#include "data/Icones/17_afficheurs.xpm"
#include "data/Icones/18_aide.xpm"
#include "data/Icones/19_mosaique.xpm"
#include "data/Icones/20_nouvellefenetre.xpm"

// Indexed by picture number, which is not the TTypeBouton value: TB_AVI is button 6 but takes
// picture 8. Inserting a picture in the middle shifts the Image numbers used in kDefinitions.
const char* const* const kImages[] = {
    icone_nouveau,      icone_ouvrir,      icone_importexport, icone_enregistrer,    icone_enregistrersous,
    icone_imprimer,     icone_quitter,     icone_feuilledenotes, icone_avi,          icone_calcul,
    icone_copiegraphique, icone_options,   icone_tableur,      icone_modelisation,   icone_mesuresauto,
    icone_acquisition,  icone_emission,    icone_afficheurs,   icone_aide,           icone_mosaique,
    icone_nouvellefenetre};

// Nom and Hint are the untranslated texts passed to i18n::_. Image indexes kImages, or is -1 for a
// button without a picture. Champ is the key handed to FMenu.
struct TDefinitionBouton {
    const char* Nom;
    const char* Hint;
    int Image;
    bool Verrouille;
    const char* Champ;
};

// Row i must describe TTypeBouton value i, because the table is indexed by the enum and not
// searched. A row with Verrouille true starts locked and off; MAJ_Inhibe_Icone changes none of
// those rows, so they stay hidden unless SetInhibe is called for them.
const TDefinitionBouton kDefinitions[NombreBoutonsIcone] = {
    {"Nouveau", "Nouveau", 0, false, "Nouveau1"},
    {"Ouvrir", "Ouvrir fichier", 1, false, "Ouvrir1"},
    {"Import/Export", "Importer/Exporter un fichier", 2, true, "Import1"},
    {"Enregistrer", "Enregistrer fichier", 3, false, "Enregistrer1"},
    {"Enregistrer sous...", "Enregistrer sous...", 4, true, "Enregistrersous1"},
    {"Imprimer", "Imprimer", 5, false, "Imprimer1"},
    {"AVI", "Lecture de séquences AVI", 8, false, "AVI1"},
    {"Calcul", "Afficher la feuille de calculs", -1, true, "Calcul1"},
    {"Tableur", "Tableur", 12, false, "Tableur1"},
    {"Modélisation", "Modélisation", 13, false, "Modlisation1"},
    {"Mesures Auto", "Mesures Automatiques", 14, false, "MesureAuto1"},
    {"Copie graphique", "Copie du bureau vers le presse-papiers", -1, true, "CopieGraphique1"},
    {"Options", "Affiche la boîte options de Pirox", -1, true, "Options1"},
    {"Acquisition", "Acquisition", 15, false, "AcquisitionEntre1"},
    {"Emission", "Lancer l'émission", -1, true, "EmissionSortieAnalogique1"},
    {"Nouvelle fenêtre graphique", "Nouvelle fenêtre graphique", 20, false, "NouvelleFenetre1"},
    {"Afficheurs", "Afficheurs numériques", 17, false, "Afficheurs1"},
    {"Feuille de notes", "Feuille de notes", 7, false, "Feuilledenotes1"},
    {"Mosaïque", "Mosaïque", 19, false, "ChoixMosaique"},
    {"Aide", "Aide", 18, false, "AidedePirox1"},
    {"Quitter", "Quitter", 6, true, "Quitter1"},
};

// Same order as TTypeBouton. These spellings are written into the state text and compared exactly
// when it is read back, so renaming one sends stored choices for that button back to the default.
const char* const kNomsTypes[NombreBoutonsIcone] = {
    "TB_Nouveau",         "TB_Ouvrir",      "TB_ImportExport", "TB_Enregistrer",  "TB_EnregistrerSous",
    "TB_Imprimer",        "TB_AVI",         "TB_Calcul",       "TB_Tableur",      "TB_Modelisation",
    "TB_MesuresAuto",     "TB_CopieGraphique", "TB_Options",   "TB_Acquisition",  "TB_Emission",
    "TB_NouvelleFenetre", "TB_Afficheurs",  "TB_FeuilleDeNotes", "TB_Mosaique",   "TB_Aide",
    "TB_Quitter"};

// Set by a constructor that receives a panel and cleared by that bar's destructor, so a copy
// without buttons does not replace the real bar.
TIcone* gBarre = nullptr;

std::vector<TBoutonIcone>& Table() {
    static std::vector<TBoutonIcone> t;
    return t;
}

// "¤" in UTF-8 or as the single Windows-1252 byte.
std::vector<std::string> Lignes(const std::string& texte) {
    // Starts with one empty line, so the result is never empty. CR LF yields an extra empty line,
    // which SetEtatGeneral skips because it holds no dash.
    std::vector<std::string> r(1);
    for (size_t i = 0; i < texte.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(texte[i]);
        // The two-byte form is tested first and its second byte skipped. Otherwise 0xC2 would stay
        // at the end of the previous name, which would then match no button.
        if (c == 0xC2 && i + 1 < texte.size() && static_cast<unsigned char>(texte[i + 1]) == 0xA4) {
            r.emplace_back();
            ++i;
        } else if (c == 0xA4 || c == '\r' || c == '\n') {
            r.emplace_back();
        } else {
            r.back() += texte[i];
        }
    }
    return r;
}

// A Boolean word as the program reads them ("TRUE", "FALSE" or an integer); false when it is none.
bool LitBooleen(std::string mot, bool& valeur) {
    auto blanc = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!mot.empty() && blanc(static_cast<unsigned char>(mot.back()))) mot.pop_back();
    mot.erase(mot.begin(), std::find_if(mot.begin(), mot.end(), [&](char c) { return !blanc(static_cast<unsigned char>(c)); }));
    std::transform(mot.begin(), mot.end(), mot.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (mot == "TRUE") return valeur = true, true;
    if (mot == "FALSE") return valeur = false, true;
    // The limit of 10 characters includes the sign. On failure valeur keeps what the caller put in
    // it.
    if (mot.empty() || mot.size() > 10) return false;
    size_t debut = (mot[0] == '-' || mot[0] == '+') ? 1 : 0;
    if (debut == mot.size()) return false;
    for (size_t i = debut; i < mot.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(mot[i]))) return false;
    // Only signs and digits are left here, so one digit other than 0 makes the value true: "-00"
    // gives false, "+10" gives true. No number is computed, so nothing can overflow.
    valeur = mot.find_first_not_of("+-0") != std::string::npos;
    return true;
}

} // namespace

// Refills the shared table in place, so that the texts follow the language in use at the call.
// References to its elements do not survive this call, but a reference to the vector does.
void InitBoutonsIcones() {
    std::vector<TBoutonIcone>& t = Table();
    t.clear();
    for (int i = 0; i < NombreBoutonsIcone; ++i) {
        const TDefinitionBouton& d = kDefinitions[i];
        TBoutonIcone b{static_cast<TTypeBouton>(i), i18n::_(d.Nom), i18n::_(d.Hint)};
        b.NumeroIcone = d.Image;
        b.Inhibe = d.Verrouille;
        b.Etat = b.Defaut && !b.Inhibe;
        t.push_back(std::move(b));
    }
}

// Fills the table on first use. After a change of language it keeps the old texts until
// InitBoutonsIcones runs again, which is why MAJTextes calls that first.
const std::vector<TBoutonIcone>& BoutonsIcones() {
    if (Table().empty()) InitBoutonsIcones();
    return Table();
}

std::string NomTypeBouton(TTypeBouton t) { return t >= 0 && t < NombreBoutonsIcone ? kNomsTypes[t] : std::string(); }

int TypeBoutonDepuisNom(const std::string& nom) {
    for (int i = 0; i < NombreBoutonsIcone; ++i)
        if (nom == kNomsTypes[i]) return i;
    return -1;
}

const char* ChampMenuBouton(TTypeBouton t) { return t >= 0 && t < NombreBoutonsIcone ? kDefinitions[t].Champ : ""; }

QPixmap ImageIcone(int n) {
    if (n < 0 || n >= static_cast<int>(std::size(kImages))) return {};
    return QPixmap(kImages[n]);
}

// Without a configuration object the member defaults apply, which allow everything. With one, a
// MesureAutomatique key that cannot be read counts as not allowed, so its button is locked.
TVerrousIcone TVerrousIcone::DepuisConfiguration() {
    TVerrousIcone v;
    if (TConfiguration_Fonction_Reseau* r = Configuration_Fonction_Reseau()) {
        v.AVI = r->FDEFINE_AVI;
        v.Tableur = r->FDEFINE_TABLEUR;
        v.Modelisation = r->FDEFINE_MODELISATION;
        v.Afficheur = r->FDEFINE_AFFICHEUR;
        v.PasChoixMosaique = r->FDEFINE_PasChoixMosaique;
        try {
            v.MesureAutomatique = r->GetValueBoolean(Fct_MesureAutomatique);
        } catch (const std::exception&) {
            v.MesureAutomatique = false;
        }
    }
    return v;
}

TIcone::TIcone(const std::string& aEtatGeneral, QWidget* aPanneau, std::function<QAction*(const std::string&)> aMenu,
               const TVerrousIcone& verrous)
    : QObject(aPanneau), FMenu(std::move(aMenu)), FVerrous(verrous), FPanneau(aPanneau) {
    // The panel is also the QObject parent, so destroying the panel destroys the bar.
    if (aPanneau) gBarre = this;
    // The items must exist before SetEtatGeneral, which indexes the list by button type and ends
    // with the first layout.
    CreationDesBoutons(aPanneau);
    if (aPanneau) aPanneau->installEventFilter(this);
    SetEtatGeneral(aEtatGeneral);
}

TIcone* BarreIcones() { return gBarre; }

// The bar may be destroyed while its panel lives on, so it removes its buttons itself. A deleted
// button leaves its parent's child list, so the panel does not delete it a second time. Deleting
// the null pointers of a bar without a panel does nothing.
TIcone::~TIcone() {
    if (gBarre == this) gBarre = nullptr;
    for (TCollectionItemIcone& it : ListeIconeUtilisateur) delete it.Button;
}

// Appends the items in table order, which makes an item's index equal to its TTypeBouton value.
// SetEtatGeneral, SetInhibe and Bouton rely on that, so the list must not be sorted or filtered.
void TIcone::CreationDesBoutons(QWidget* panneau) {
    InitBoutonsIcones();
    for (const TBoutonIcone& b : BoutonsIcones()) {
        TCollectionItemIcone it;
        it.TypeBouton = b.TypeBouton;
        it.Nom = b.Nom;
        it.Inhibe = b.Inhibe;
        it.Etat = b.Defaut && !b.Inhibe;
        if (panneau) {
            auto* bouton = new QToolButton(panneau);
            bouton->setObjectName(QString::fromLatin1(kNomsTypes[b.TypeBouton]));
            bouton->setAutoRaise(true);
            bouton->setFixedSize(LargeurBouton, HauteurBouton);
            bouton->setIconSize(QSize(16, 16));
            bouton->setToolButtonStyle(Qt::ToolButtonIconOnly);
            if (b.NumeroIcone >= 0) bouton->setIcon(ImageIcone(b.NumeroIcone));
            bouton->setToolTip(QString::fromStdString(b.Hint));
            bouton->move(0, 0);
            connect(bouton, &QToolButton::clicked, this, [this, bouton] { BoutonClique(bouton); });
            it.Button = bouton;
        }
        ListeIconeUtilisateur.push_back(std::move(it));
    }
    // A change to a menu item refreshes the enabled state of the whole bar. MAJActivation alters
    // the buttons and not the actions, so it cannot set off this signal again.
    if (FMenu)
        for (const TCollectionItemIcone& it : ListeIconeUtilisateur)
            if (QAction* a = FMenu(ChampMenuBouton(it.TypeBouton)))
                connect(a, &QAction::changed, this, [this] { MAJActivation(); });
}

// Locked buttons are written too, with their stored choice, so that choice survives a save made
// while the lock holds.
std::string TIcone::EtatGeneral() const {
    std::string r;
    for (const TCollectionItemIcone& it : ListeIconeUtilisateur) {
        if (!r.empty()) r += "\xC2\xA4";
        r += (it.Etat ? "True-" : "False-") + NomTypeBouton(it.TypeBouton);
    }
    return r;
}

void TIcone::SetEtatGeneral(const std::string& texte) {
    // A button the text does not name (an empty text: all of them) is in its default state.
    for (TCollectionItemIcone& it : ListeIconeUtilisateur) it.Etat = !kDefinitions[it.TypeBouton].Verrouille;
    for (const std::string& ligne : Lignes(texte)) {
        // The first dash separates word and name: "0-TB_Aide" gives the word "0" and turns TB_Aide
        // off. Blanks around the word are accepted, blanks around the name are not. If a name
        // occurs twice, the later line wins.
        const size_t tiret = ligne.find('-');
        if (tiret == std::string::npos) continue;
        const int t = TypeBoutonDepuisNom(ligne.substr(tiret + 1));
        bool etat = false;
        if (t < 0 || !LitBooleen(ligne.substr(0, tiret), etat)) continue;
        ListeIconeUtilisateur[static_cast<size_t>(t)].Etat = etat;
    }
    // Locks are applied again after the text, then the layout is redone. A text may set Etat on a
    // locked button, but EstVisible still keeps it hidden.
    MAJ_Inhibe_Icone(FVerrous);
    Ajuste();
}

std::string TIcone::NomDesBouton() const {
    std::string r;
    for (const TCollectionItemIcone& it : ListeIconeUtilisateur)
        if (!it.Inhibe) r += it.Nom + "\r\n";
    return r;
}

// Turns a row of the NomDesBouton list into an item index. With the table's own locks, row 2 gives
// item 3, because item 2 (TB_ImportExport) is locked. The counter n advances on unlocked items
// only, since && stops before n++ on a locked one.
int TIcone::IndexToIndexInhibe(int aIndex) const {
    if (aIndex < 0) return -1;
    int n = 0;
    for (int i = 0; i < Nombre(); ++i)
        if (!Item(i).Inhibe && n++ == aIndex) return i;
    return -1;
}

bool TIcone::EstVisible(int i) const {
    if (i < 0 || i >= Nombre()) return false;
    return Item(i).Etat && !Item(i).Inhibe;
}

bool TIcone::GetEtat(int i) const { return i >= 0 && i < Nombre() && Item(i).Etat; }

// Only stores the choice; the bar looks the same until Ajuste runs. An index out of range is
// ignored.
void TIcone::SetEtat(int i, bool v) {
    if (i >= 0 && i < Nombre()) ListeIconeUtilisateur[static_cast<size_t>(i)].Etat = v;
}

void TIcone::SetInhibe(int i, bool v) {
    if (i >= 0 && i < Nombre()) ListeIconeUtilisateur[static_cast<size_t>(i)].Inhibe = v;
}

// Changes the lock flags without redrawing, so a caller with real buttons must follow it with
// Ajuste. Mosaique is the one flag that is not negated, because it states a prohibition.
void TIcone::MAJ_Inhibe_Icone(const TVerrousIcone& verrous) {
    FVerrous = verrous;
    SetInhibe(TB_AVI, !verrous.AVI);
    SetInhibe(TB_Modelisation, !verrous.Modelisation);
    SetInhibe(TB_Tableur, !verrous.Tableur);
    SetInhibe(TB_Afficheurs, !verrous.Afficheur);
    SetInhibe(TB_MesuresAuto, !verrous.MesureAutomatique);
    SetInhibe(TB_Mosaique, verrous.PasChoixMosaique);
}

// Uses EstVisible rather than the widget's own visibility, so the result is right even while the
// panel is hidden. With buttons 0, 1 and 3 shown and 2 locked, button 3 stands at 2 x 28 = 56.
int TIcone::PositionGauche(int i) const {
    // The place in reading order: the widths of the visible buttons before it.
    int x = 0;
    for (int k = 0; k < i; ++k)
        if (EstVisible(k) && Item(k).Button) x += Item(k).Button->width();
    return x;
}

void TIcone::Ajuste() {
    // Right to left, the same offset counts from the right edge: in a panel 600 wide the first
    // button stands at 600 - 0 - 28 = 572 and the second at 544.
    const bool droite = FPanneau && FPanneau->layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < Nombre(); ++i) {
        QToolButton* b = Item(i).Button;
        if (!b) continue;
        b->setVisible(EstVisible(i));
        const int x = PositionGauche(i);
        b->move(droite ? FPanneau->width() - x - b->width() : x, 0);
    }
    MAJActivation();
}

// A resize matters only right to left, where positions depend on the panel's width. The event is
// passed on to the base class, so the panel still handles it.
bool TIcone::eventFilter(QObject* objet, QEvent* e) {
    if (objet == FPanneau && (e->type() == QEvent::LayoutDirectionChange ||
                              (e->type() == QEvent::Resize && FPanneau->layoutDirection() == Qt::RightToLeft)))
        Ajuste();
    return QObject::eventFilter(objet, e);
}

void TIcone::MAJTextes() {
    InitBoutonsIcones();
    const std::vector<TBoutonIcone>& t = BoutonsIcones();
    for (int i = 0; i < Nombre(); ++i) {
        ListeIconeUtilisateur[static_cast<size_t>(i)].Nom = t[static_cast<size_t>(i)].Nom;
        if (QToolButton* b = Item(i).Button) b->setToolTip(QString::fromStdString(t[static_cast<size_t>(i)].Hint));
    }
}

// A button whose menu name yields no action is disabled. Without FMenu nothing changes and the
// buttons stay enabled.
void TIcone::MAJActivation() {
    if (!FMenu) return;
    for (const TCollectionItemIcone& it : ListeIconeUtilisateur) {
        if (!it.Button) continue;
        QAction* a = FMenu(ChampMenuBouton(it.TypeBouton));
        it.Button->setEnabled(a && a->isEnabled());
    }
}

// Finds the type from the clicked widget, then looks the action up again at each click instead of
// keeping a pointer to it.
void TIcone::BoutonClique(QToolButton* b) {
    TTypeBouton t = TB_Aide;
    for (const TCollectionItemIcone& it : ListeIconeUtilisateur)
        if (it.Button == b) t = it.TypeBouton;
    if (!FMenu) return;
    // The same as the menu item's click.
    if (QAction* a = FMenu(ChampMenuBouton(t)); a && a->isEnabled()) a->trigger();
}

QIcon IconeProgramme() {
    QIcon i;
    for (int taille : {16, 24, 32, 48, 64}) {
        QPixmap p(taille, taille);
        p.fill(Qt::transparent);
        QPainter d(&p);
        d.setRenderHint(QPainter::Antialiasing);
        // Coordinates are written on a 16-unit grid and scaled by u: at 48 pixels u is 3, so the
        // vertical axis stands at x = 9 and runs from y = 6 to y = 39.
        const double u = taille / 16.0;
        d.setPen(Qt::NoPen);
        d.setBrush(QColor(0x1B, 0x3A, 0x6B));
        d.drawRoundedRect(QRectF(0, 0, taille, taille), 2.5 * u, 2.5 * u);
        d.setPen(QPen(Qt::white, std::max(1.0, u)));
        d.drawLine(QPointF(3 * u, 2 * u), QPointF(3 * u, 13 * u));
        d.drawLine(QPointF(3 * u, 13 * u), QPointF(14 * u, 13 * u));
        QPainterPath courbe(QPointF(3.5 * u, 11 * u));
        courbe.cubicTo(QPointF(6 * u, 1 * u), QPointF(9 * u, 15 * u), QPointF(13.5 * u, 4 * u));
        d.setPen(QPen(QColor::fromRgb(CouleurCourbeIconeProgramme), std::max(1.5, 1.8 * u), Qt::SolidLine, Qt::RoundCap));
        // Without this the blue brush of the background would fill the area under the open curve.
        d.setBrush(Qt::NoBrush);
        d.drawPath(courbe);
        // Painting must be finished before the pixmap is copied into the icon.
        d.end();
        i.addPixmap(p);
    }
    return i;
}
