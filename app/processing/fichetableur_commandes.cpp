// The spreadsheet's commands on its selection: clipboard, cells and rows inserted and removed,
// columns removed, sort and ramp.
#include "app/processing/fichetableur.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/aidecontexte.h"
#include "app/main/ficheimpression.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/questionneur.h"
#include "app/processing/fichetricourbe.h"
#include "app/widgets/collage.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"
#include "core/base/texte/lignes.h"
#include "shared/runtime.h"
#include "shared/safecall.h"
#include "shared/tableur.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
#include <set>

namespace {
// Only the first %s is replaced, and a text without one comes back unchanged.
std::string Remplace(std::string texte, const std::string& valeur) {
    if (const size_t p = texte.find("%s"); p != std::string::npos) texte.replace(p, 2, valeur);
    return texte;
}
} // namespace

// When a whole column is selected, the last row is taken from the manager's height rather than
// from the grid. A height of 12 gives Bas = 11, and the floor of 1 gives Bas = 0 for an empty
// table, so the range never ends at row -1.
TSelectionTableur TFicheTableur::SelectionCommande() const {
    TSelectionTableur s = StringGridTableur->Selection();
    if (StringGridTableur->FNumeroColonneSelectionne >= 0)
        s.Bas = std::max(FManagerTableur->HauteurMinimum(), 1) - 1;
    return s;
}

// One copy fills two places: Tableur() is given the range for its formulas, while the values go to
// the system clipboard as text. CollerFormules and CollerValeurs each read one of the two back.
void TFicheTableur::Copier(const TSelectionTableur& s) {
    FinPeinture();
    const std::string entrees = FManagerTableur->FournirListeAffichage(s.Gauche, s.Droite, false);
    OleCheck(Tableur()->Copier(entrees, s.Haut, s.Bas));
    std::string texte;
    OleCheck(ManagerCourbes()->CopierCourbes(entrees, s.Haut, s.Bas, WB_TRUE, &texte));
    QGuiApplication::clipboard()->setText(QString::fromStdString(texte));
}

// The copy has to come first, since the erasing below removes what it reads. The values in the
// curves and the cell formulas are stored apart, so each store is erased by its own call.
void TFicheTableur::Couper(const TSelectionTableur& s) {
    Copier(s);
    const std::string entrees = FManagerTableur->FournirListeAffichage(s.Gauche, s.Droite, false);
    OleCheck(ManagerCourbes()->EffacerCourbes(entrees, s.Haut, s.NbLignes()));
    ComPtr<ITableur> t = Tableur();
    OleCheck(t->Effacer(entrees, s.Haut, s.NbLignes()));
    Avertir4();
    Rafraichir();
    // Effacer takes a first row and a row count, whereas CalculerPlage takes the first and the
    // last row. The grid is refreshed once after the erasing and again after this computation.
    OleCheck(t->CalculerPlage(entrees + "\r", s.Haut, s.Bas));
    Avertir4();
    Rafraichir();
}

// The clipboard is not read here: the formulas come from what Tableur() holds. They are computed
// straight after the paste so that the refresh shows their results.
void TFicheTableur::CollerFormules(const TSelectionTableur& s, bool forceHauteur) {
    FinPeinture();
    const std::string entrees = FManagerTableur->FournirListeAffichage(s.Gauche, s.Droite, false);
    ComPtr<ITableur> t = Tableur();
    OleCheck(t->Coller(entrees, s.Haut, s.Bas, ToWordBool(forceHauteur)));
    OleCheck(t->CalculerPlage(entrees, s.Haut, s.Bas));
    Rafraichir();
}

// Works in two passes: every field is checked, then the curves receive the whole text in one call.
// The cells that follow from the new values are computed last, before the refresh.
void TFicheTableur::CollerValeurs(const TSelectionTableur& s, bool forceHauteur) {
    const std::optional<QString> colle = TexteACollerPressePapiers();
    if (!colle) return;
    std::string texte = colle->toStdString();
    const char sep = PiroxSeparateurDecimal();
    // Point and comma both become the program's decimal separator, so "1.5" and "1,5" are read as
    // the same number whatever program the text came from.
    std::replace(texte.begin(), texte.end(), '.', sep);
    std::replace(texte.begin(), texte.end(), ',', sep);
    // The whole text is checked first: a bad field changes nothing.
    const std::vector<std::string> lignes = LignesTexte(texte);
    for (const std::string& l : lignes) {
        size_t debut = 0;
        // The <= lets the empty field after a final tab be visited: for "7" followed by a tab, the
        // size is 2 and the second turn starts at 2. An empty line likewise gives one empty field.
        while (debut <= l.size()) {
            const size_t fin = std::min(l.find('\t', debut), l.size());
            const std::string champ =
                QString::fromStdString(l.substr(debut, fin - debut)).trimmed().toStdString();
            double v = 0;
            const QString special = QString::fromStdString(champ).toUpper();
            // Empty fields pass, as do NAN and INF in any letter case, with an optional sign for
            // INF. Anything else has to parse as a number.
            if (!champ.empty() && !TexteVersFlottant(champ, v) && special != "NAN" && special != "INF" &&
                special != "+INF" && special != "-INF")
                throw EConvertError(Remplace(MsgValeurIncorrecte(), champ));
            debut = fin + 1;
        }
    }
    FinPeinture();
    // The list starts at the left column and is given no right bound, because the pasted text may
    // be wider than the selection. The copy in `avant` tells afterwards whether the call changed
    // the list.
    std::string entrees = FManagerTableur->FournirListeAffichageMax(s.Gauche);
    const std::string avant = entrees;
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    // The result is kept instead of being checked at once, since the columns must be registered
    // before an error leaves the method.
    const HRESULT r = courbes->CollerCourbes(&entrees, s.Haut, s.Bas, texte, s.Droite - s.Gauche + 1,
                                             ToWordBool(forceHauteur));
    // Curves made for empty columns take their places, also after a failure.
    if (entrees != avant) FManagerTableur->AjouteDesAffichage(entrees, s.Gauche);
    OleCheck(r);
    const int nbLignes = static_cast<int>(lignes.size());
    // The computed range ends at the lower of the pasted text and the selection. Three lines
    // pasted at row 4 with Bas = 4 give max(6, 4) = 6; with Bas = 9 the range runs to 9.
    OleCheck(Tableur()->CalculerPlage(entrees, s.Haut, std::max(s.Haut + nbLignes - 1, s.Bas)));
    Avertir4();
    Rafraichir();
}

void TFicheTableur::Coller(const TSelectionTableur& s, bool forceHauteur) {
    // Both refreshes show mostly the same values: the second finds their texts formatted. Only the
    // pasted columns and the columns computed from them change.
    struct TGarde {
        TFicheTableur& f;
        explicit TGarde(TFicheTableur& f) : f(f) { f.FGardeTextes = f.FChangeesSeulement = true; }
        // The destructor also runs when one of the pastes throws, so neither flag outlives the
        // command. The texts are dropped with them, as they hold only while the settings stay the
        // same.
        ~TGarde() {
            f.FGardeTextes = f.FChangeesSeulement = false;
            f.FTextesValeurs.clear();
        }
    } garde(*this);
    // Nothing to paste when the clipboard holds no text (the formulas remembered go with the text
    // their copy put there, never empty).
    if (!TexteACollerPressePapiers()) return;
    CollerFormules(s, forceHauteur);
    CollerValeurs(s, forceHauteur);
}

// Captions select the command, so renaming a menu entry or button means changing the matching text
// here too. The whole dispatch runs inside Action, and a return in the lambda ends the command.
void TFicheTableur::GererMenu(const std::string& commande) {
    Action([&] {
        const std::string c = commande;
        TGrilleTableur& g = *StringGridTableur;
        // A caption matches in its translated form or in its source form, ignoring case. Callers
        // can therefore pass the text shown on screen or the French literal.
        auto est = [&c](std::initializer_list<const char*> noms) {
            for (const char* n : noms)
                if (QString::fromStdString(c).compare(QString::fromStdString(i18n::_(n)),
                                                      Qt::CaseInsensitive) == 0 ||
                    QString::fromStdString(c).compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        if (est({"Aide"})) {
            // The page F1 opens in this window.
            if (TFicheMainBase* m = TFicheMainBase::Instance()) m->AfficheAide(ContexteAideDe(this));
            return;
        }
        const bool edition = g.EnEdition();
        QLineEdit* editeur = g.EditeurEnPlace();
        // While a cell is being edited, the clipboard commands act on the editor's text and leave
        // the selected cells alone. Both paste commands do the same thing there.
        if (est({"Copier", "Couper", "Coller", "Coller les valeurs"}) && edition && editeur) {
            if (est({"Copier"}))
                editeur->copy();
            else if (est({"Couper"}))
                editeur->cut();
            else
                ColleTexte(editeur);
            return;
        }
        const TSelectionTableur s = SelectionCommande();
        const std::string entrees = FManagerTableur->FournirListeAffichage(s.Gauche, s.Droite, false);
        if (est({"Imprimer", "Imprimer la grille"})) {
            // The print window in its spreadsheet mode: printer, copies and header.
            ImprimerTableur();
        } else if (est({"Insérer cellule(s)"})) {
            FinPeinture();
            // Values and formulas have to move by the same number of rows, otherwise a formula
            // would end up beside another point.
            OleCheck(ManagerCourbes()->InsererPointsCourbes(entrees, s.Haut, s.NbLignes()));
            OleCheck(Tableur()->InsererLignes(entrees, s.Haut, s.NbLignes()));
            Rafraichir();
        } else if (est({N_("Insérer Ligne"), "Insérer ligne(s)"})) {
            FinPeinture();
            // Inserting rows uses the manager's full list instead of the selected columns, which
            // keeps the points of one row aligned across the table.
            const std::string tout = FManagerTableur->GetListeCourbe();
            OleCheck(Tableur()->InsererLignes(tout, s.Haut, s.NbLignes()));
            OleCheck(ManagerCourbes()->InsererPointsCourbes(tout, s.Haut, s.NbLignes()));
            Rafraichir();
        } else if (est({"Tout enlever"})) {
            FinPeinture();
            FManagerTableur->Clear();
            Rafraichir();
        } else if (est({"Supprimer cellule(s)"})) {
            if (TQuestionneur::Demande(TTypeDialogue::Avertissement,
                                       MsgConfirmerSuppressionCellulesSelectionnees(),
                                       boutons::Oui | boutons::Non) != reponse::Oui)
                return;
            FinPeinture();
            OleCheck(ManagerCourbes()->SupprimerPointsCourbes(entrees, s.Haut, s.NbLignes()));
            OleCheck(Tableur()->SupprimerLignes(entrees, s.Haut, s.NbLignes()));
            Avertir4();
            Rafraichir();
        } else if (est({"Supprimer ligne(s)"})) {
            const int32_t r = TQuestionneur::Demande(TTypeDialogue::Avertissement,
                                                     MsgVoulezVousSupprimerAbscissesAssociees(),
                                                     boutons::Oui | boutons::Non | boutons::Annuler);
            // Yes also removes the rows from the associated entries and No keeps to the listed
            // ones; any other answer, including closing the question, leaves everything as it was.
            if (r != reponse::Oui && r != reponse::Non) return;
            FinPeinture();
            std::vector<std::string> liste;
            for (const std::string& l : LignesTexte(FManagerTableur->FournirListeAffichageMax(0)))
                if (!l.empty()) liste.push_back(l);
            if (r == reponse::Oui) {
                // The size is read before the loop because the loop appends to the same list. Each
                // entry gains its partner, the same text with the leading X and Y exchanged.
                const size_t n = liste.size();
                for (size_t i = 0; i < n; ++i)
                    liste.push_back((liste[i][0] == 'X' ? "Y" : "X") + liste[i].substr(1));
                // When both partners are already listed, the loop adds each a second time: Xa, Ya
                // becomes Xa, Ya, Ya, Xa. Sorting brings equal entries together for unique,
                // leaving Xa, Ya, so that each is passed once to the removal.
                std::sort(liste.begin(), liste.end());
                liste.erase(std::unique(liste.begin(), liste.end()), liste.end());
            }
            std::string texte;
            for (const std::string& l : liste)
                texte += l + "\r\n";
            OleCheck(ManagerCourbes()->SupprimerPointsCourbes(texte, s.Haut, s.NbLignes()));
            OleCheck(Tableur()->SupprimerLignes(texte, s.Haut, s.NbLignes()));
            Avertir4();
            Rafraichir();
        } else if (est({"Retirer Courbe"})) {
            FinPeinture();
            // This acts on the current column, not on the selected range. Widths and the formula
            // field are adjusted only if an entry was really removed, as the columns then shift
            // under the cursor.
            if (FManagerTableur->RetireAffichage(g.Col())) {
                g.RetasseLargeurColonne(g.Col());
                Rafraichir();
                g.MAJ_Text_SkinEditFormule();
            }
        } else if (est({"Copier"})) {
            Copier(s);
        } else if (est({"Couper"})) {
            Couper(s);
        } else if (est({"Coller"})) {
            Coller(s, false);
        } else if (est({"Coller les valeurs"})) {
            CollerValeurs(s, false);
        } else if (est({"3.48", "Fx"})) {
            Rafraichir();
        } else if (est({"Trier"})) {
            TFicheBaseSkin* f = GestionFiche().FicheParIndex(41);
            if (auto* tri = dynamic_cast<TFicheTriCourbe*>(f)) {
                TGUID idf{};
                bool x = false;
                // A column selected as a whole takes precedence over the current cell's column.
                // AffecterSource is called even when the column has no curve.
                if (ComPtr<ICourbe2D> courbe = TManagerTableur::Courbe(
                        FManagerTableur->FournirAffichage(
                            g.FNumeroColonneSelectionne >= 0 ? g.FNumeroColonneSelectionne : g.Col()),
                        &x))
                    OleCheck(courbe->Get_IDF(&idf));
                tri->AffecterSource(idf);
            }
            if (f) f->show();
            Avertir4();
        } else if (est({"Remplir avec une rampe"})) {
            // exec holds control until the window closes, so the refresh that follows sees its
            // result. The sort window above is merely shown and control returns at once.
            if (TFicheBaseSkin* f = GestionFiche().FicheParIndex(42)) f->exec();
            Avertir4();
            Rafraichir();
        }
        // The current cell may have changed, so the formula field is read again. Commands handled
        // by the cell editor returned earlier and do not get here.
        if (est({"Copier", "Couper", "Coller", "Coller les valeurs"})) g.MAJ_Text_SkinEditFormule();
    });
}
