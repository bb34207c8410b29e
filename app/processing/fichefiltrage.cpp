/*
 * Builds the window that filters a curve, and links its fields to two COM services. The
 * constructor fills the two lists from the post-acquisition filter object. Calcul then passes the
 * chosen settings to that object along with the source and destination curves held by Memoire().
 * Button1Click sends the same settings to a separate calculation object and puts the text it
 * returns on the clipboard, without using a curve. Both paths identify a filter by its position in
 * the lists, so the order of the entries matters.
 */
#include "app/processing/fichefiltrage.h"

#include "app/graph/servicesgraphe.h"
#include "app/processing/gestionobjetcom.h"
#include "app/processing/glissiere.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/general.h"
#include "core/base/texte/lignes.h"
#include "shared/filtres.h"
#include "shared/safecall.h"
#include "shared/traitement.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {
void Remplit(QComboBox& c, const std::string& liste) {
    c.clear();
    for (const std::string& l : LignesTexte(liste))
        c.addItem(QString::fromStdString(l));
    // Qt selects the first entry added to an empty combo box. Going back to -1 forces an explicit
    // choice, which Calcul and Button1Click test for.
    c.setCurrentIndex(-1);
}
} // namespace

TFicheFiltrage::TFicheFiltrage(QWidget* parent) : TFicheTraitementBase(parent) {
    setWindowTitle(QString::fromStdString(i18n::_("Filtrage d'une courbe")));
    auto* f = new QFormLayout;
    bsSkinComboBoxTypeDeFiltre = new QComboBox(ZoneSpecifique);
    bsSkinComboBoxTypeDeFiltre->setObjectName("bsSkinComboBoxTypeDeFiltre");
    bsSkinComboBoxTypeDeFenetre = new QComboBox(ZoneSpecifique);
    bsSkinComboBoxTypeDeFenetre->setObjectName("bsSkinComboBoxTypeDeFenetre");
    bsSkinSpinEditOrdre = new QSpinBox(ZoneSpecifique);
    bsSkinSpinEditOrdre->setRange(1, 6);
    bsSkinSpinEditOrdre->setValue(1);
    bsSkinEditFc = new QLineEdit(ZoneSpecifique);
    bsSkinEditLb = new QLineEdit(ZoneSpecifique);
    f->addRow(QString::fromStdString(i18n::_("Type :")), bsSkinComboBoxTypeDeFiltre);
    f->addRow(QString(), bsSkinComboBoxTypeDeFenetre);
    f->addRow(QString::fromStdString(i18n::_("Ordre :")), bsSkinSpinEditOrdre);
    f->addRow(QString::fromStdString(i18n::_("Fréquence :")), bsSkinEditFc);
    f->addRow(QString(), bsSkinEditLb);
    LayoutSpecifique->addLayout(f);
    Button1 = new QPushButton("Button1", ZoneSpecifique);
    LayoutSpecifique->addWidget(Button1);
    bsSkinTrackBar1 = Glissiere(*LayoutSpecifique, ZoneSpecifique, 0, 100, 50, "", {});
    // Without the filter object both lists stay empty and their index stays at -1, so the window
    // can still be built.
    if (GestionObjetCOM() && GestionObjetCOM()->fFiltrePostAcquisition) {
        std::string types, familles;
        OleCheck(GestionObjetCOM()->fFiltrePostAcquisition->ListeTypeDeFiltre(&types));
        OleCheck(GestionObjetCOM()->fFiltrePostAcquisition->ListeTypeDeFenetre(&familles));
        Remplit(*bsSkinComboBoxTypeDeFiltre, types);
        Remplit(*bsSkinComboBoxTypeDeFenetre, familles);
    }
    // Connected after the lists are filled, so filling them does not run the handler.
    connect(bsSkinComboBoxTypeDeFiltre, &QComboBox::currentIndexChanged, this,
            [this] { bsSkinComboBoxTypeDeFiltreChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { ExecuteAction([this] { Button1Click(); }); });
    Memoire().SetNomDefautNouveau(MsgFiltrageDe());
}

void TFicheFiltrage::bsSkinComboBoxTypeDeFiltreChange() {
    const int i = bsSkinComboBoxTypeDeFiltre->currentIndex();
    // Entries 2 and 3 allow orders 1 to 3, the others 1 to 6. Lowering the maximum also lowers the
    // current value: an order of 5 becomes 3 on entry 2, and stays 3 when entry 0 is chosen
    // afterwards.
    bsSkinSpinEditOrdre->setMaximum(i == 2 || i == 3 ? 3 : 6);
}

void TFicheFiltrage::Calcul() {
    const double fc = StrToFloatPointOuVirgule(bsSkinEditFc->text().toStdString());
    const double lb = StrToFloatPointOuVirgule(bsSkinEditLb->text().toStdString());
    const int type = bsSkinComboBoxTypeDeFiltre->currentIndex(),
              famille = bsSkinComboBoxTypeDeFenetre->currentIndex();
    // Index -1 means nothing is chosen and must not reach the filter object as a type or family.
    if (type < 0 || famille < 0) LeverInformation(i18n::_("Opération impossible à effectuer"));
    // The family comes before the type. Both are plain integers, so swapping them would still
    // compile but select another filter.
    OleCheck(Objets().fFiltrePostAcquisition->FiltrerCourbe(Memoire().FournirSource().Get(),
                                                            Memoire().FournirDestination().Get(), fc, lb,
                                                            famille, type, bsSkinSpinEditOrdre->value()));
}

void TFicheFiltrage::Button1Click() {
    ITraitement* racine = TraitementGraphe();
    if (!racine) LeverAvertissement(i18n::_("Le service de traitement des courbes est absent"));
    if (bsSkinComboBoxTypeDeFiltre->currentIndex() < 0 || bsSkinComboBoxTypeDeFenetre->currentIndex() < 0)
        LeverInformation(i18n::_("Opération impossible à effectuer"));
    // A new calculation object is obtained at each click, and ComPtr releases it on leaving the
    // method.
    ComPtr<ICalculFiltre> calcul;
    OleCheck(racine->CoCalculFiltre(calcul.Put()));
    std::string coefficients;
    OleCheck(calcul->CalculEx(bsSkinComboBoxTypeDeFenetre->currentIndex(),
                              bsSkinComboBoxTypeDeFiltre->currentIndex(), 1000,
                              StrToFloatPointOuVirgule(bsSkinEditFc->text().toStdString()),
                              StrToFloatPointOuVirgule(bsSkinEditLb->text().toStdString()),
                              bsSkinSpinEditOrdre->value(), &coefficients));
    // Replaces whatever the clipboard held, once both service calls have been checked.
    QApplication::clipboard()->setText(QString::fromStdString(coefficients));
}
