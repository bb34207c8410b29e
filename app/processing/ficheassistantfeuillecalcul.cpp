/*
 * Loads and sorts the function catalogue once, at construction, then shows it as tabs by kind, a
 * list of names and an HTML page. Each showing runs Prepare, which selects a tab; the tab fills
 * the list and the chosen row fills the page. FEntrees points into FAide and matches the list row
 * for row, so the two must be refilled together.
 */
#include "app/processing/ficheassistantfeuillecalcul.h"

#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/program/configurations.h"

#include <QVBoxLayout>

namespace {
// Tab i lists kind i (4 with 9, 7 with 8); the last one every entry.
constexpr const char* kOnglets[] = {N_("Autre"), N_("Configuration"), N_("Base"), N_("Trigonométrie"), N_("Courbe"),
                                    "Logique", "Constante", N_("Opérateurs"), "Tout"};
// Index of the last tab, and so also the number of tabs tied to a kind (0 to 7).
constexpr int kTout = 8;
} // namespace

TFicheAssistantFeuilleCalcul::TFicheAssistantFeuilleCalcul(QWidget* parent, std::string aFichier) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Liste des fonctions")));
    auto* l = new QVBoxLayout(this);
    PageControlFonction = new QTabBar(this);
    for (const char* o : kOnglets) PageControlFonction->addTab(QString::fromStdString(i18n::_(o)));
    ListBoxFonction = new QListWidget(this);
    RichEdit1 = new QTextBrowser(this);
    PageControlFonction->setObjectName("PageControlFonction");
    ListBoxFonction->setObjectName("ListBoxFonction");
    RichEdit1->setObjectName("RichEdit1");
    l->addWidget(PageControlFonction);
    l->addWidget(ListBoxFonction, 1);
    l->addWidget(RichEdit1, 2);
    if (aFichier.empty()) aFichier = NomsConfigurations().RepertoireData + "AideFeuilleDeCalcul.alt";
    // A reading error is kept for Erreur() instead of stopping the window; with no entry read,
    // only the last tab stays visible.
    FErreur = FAide.LireFichier(aFichier);
    FAide.TrierFonction();
    connect(PageControlFonction, &QTabBar::currentChanged, this, [this](int i) { ChoixOnglet(i); });
    connect(ListBoxFonction, &QListWidget::currentRowChanged, this, [this](int r) { ChoixNom(r); });
    resize(520, 480);
}

void TFicheAssistantFeuilleCalcul::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Prepare();
}

// Going down from 7 leaves the lowest filled tab in premier: with only 2 and 5 filled it becomes
// 5, then 2. With none filled it stays 8.
void TFicheAssistantFeuilleCalcul::Prepare() {
    int premier = kTout;
    for (int i = kTout - 1; i >= 0; --i) {
        const bool vide = FAide.ChaineListeFonction(i).empty();
        PageControlFonction->setTabVisible(i, !vide);
        if (!vide) premier = i;
    }
    // QTabBar signals only a change of index, so a tab already current must be filled by a direct
    // call.
    if (PageControlFonction->currentIndex() == premier)
        ChoixOnglet(premier);
    else
        PageControlFonction->setCurrentIndex(premier);
}

void TFicheAssistantFeuilleCalcul::ChoixOnglet(int onglet) {
    FEntrees.clear();
    const int32_t type = onglet == kTout ? -1 : onglet;
    for (int i = 0; i < FAide.Nombre(); ++i) {
        const TTypeDescriptionFonction* f = FAide.FonctionIndex(i);
        const int32_t t = f->TypeFonction;
        if (type == -1 || t == type || (type == TF_FonctionSurCourbe && t == TF_FonctionIntegreeCourbe) ||
            (type == TF_Operateur && t == TF_Crochets))
            FEntrees.push_back(f);
    }
    // Keeps the row signal from calling ChoixNom during the refill; the first page is therefore
    // asked for explicitly below.
    QSignalBlocker b(ListBoxFonction);
    ListBoxFonction->clear();
    for (const TTypeDescriptionFonction* f : FEntrees) ListBoxFonction->addItem(QString::fromStdString(f->Nom));
    RichEdit1->clear();
    if (!FEntrees.empty()) {
        ListBoxFonction->setCurrentRow(0);
        ChoixNom(0);
    }
}

void TFicheAssistantFeuilleCalcul::ChoixNom(int ligne) {
    // Qt gives row -1 when the list has no current row.
    if (ligne < 0 || ligne >= static_cast<int>(FEntrees.size())) return;
    // The page of the name clicked, whatever the kinds the tab merges.
    RichEdit1->setHtml(QString::fromStdString(FEntrees[static_cast<size_t>(ligne)]->ChainePourHtml()));
}
