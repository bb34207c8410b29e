/*
 * Runs a series of measurements in which the user types a concentration, confirms a prompt about
 * the cuvette and lets the manager measure. LanceAcquisitionPasApas must prepare the manager
 * before the window opens, since Acquerir goes straight to the measurement. The spectrometer and
 * the unit are read from the frame at each use rather than kept here. When the instrument has a
 * suitable cuvette holder, Debut adds one radio button per position, and the checked one drives
 * both the holder and the wording of the prompt.
 */
#include "app/instruments/ficheacquisitionspectropasapas.h"

#include "app/instruments/editinstrument.h"
#include "app/instruments/frameacquisitionspec.h"
#include "app/main/erreursapplication.h"
#include "app/main/questionneur.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/flottant.h"
#include "core/base/texte/general.h"

#include <QPointer>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The format's "%s" places filled in order.
std::string Remplit(std::string f, std::initializer_list<std::string> valeurs) {
    // The search resumes after the inserted value, so a "%s" inside a value is not filled in turn.
    // With the values "2" and "0.5", "Changer cuve %s: concentration %s " becomes "Changer cuve 2:
    // concentration 0.5 ".
    size_t depuis = 0;
    for (const std::string& v : valeurs) {
        const size_t p = f.find("%s", depuis);
        // Values beyond the last "%s" are dropped, so a translation with fewer places still gives
        // a usable text.
        if (p == std::string::npos) break;
        f.replace(p, 2, v);
        depuis = p + v.size();
    }
    return f;
}
} // namespace

TFicheAcquisitionSpectroPasAPas::TFicheAcquisitionSpectroPasAPas(TFrameAcquisitionSpec& frame,
                                                                 IManagerAcquisitionPiroSpec* manager,
                                                                 bool ajouteCourbe, QWidget* parent)
    : TFichePasAPas({"FicheAcquisitionSpectroPasAPas", N_("En fct de la concentration"),
                     frame.UniteGL() ? Tr("Concentration (en g/L)") : Tr("Concentration (en mol/L)"),
                     "BoutonAcquerirConcentration", "BoutonRecommencerConcentration",
                     "BoutonTerminerConcentration", N_("Voulez vous vraiment terminer l'acquisiton ?")},
                    parent),
      fAjouteCourbe(ajouteCourbe), FFrame(frame), FManager(manager) {
    GroupeEchantillon = new QGroupBox(Tr("Porte cuve échantillion"), this);
    GroupeEchantillon->setObjectName("GroupeEchantillonSerie");
    BoutonsEchantillon = new QButtonGroup(GroupeEchantillon);
    new QGridLayout(GroupeEchantillon);
    GroupeEchantillon->hide();
    Milieu->addWidget(GroupeEchantillon);
    // idClicked comes from the user's clicks and not from setChecked, which is why Debut calls
    // PositionChoisie itself after checking the first button.
    connect(BoutonsEchantillon, &QButtonGroup::idClicked, this,
            [this](int) { ExecuteRapporte([this] { PositionChoisie(); }); });
}

void TFicheAcquisitionSpectroPasAPas::LanceAcquisitionPasApas(TFrameAcquisitionSpec& frame,
                                                              IManagerAcquisitionPiroSpec* manager, bool ajouteCourbe,
                                                              int32_t longueurOnde, bool calibrer) {
    // Over the active window, which may be freed meanwhile with its child windows: never on the stack.
    QPointer<TFicheAcquisitionSpectroPasAPas> f =
        new TFicheAcquisitionSpectroPasAPas(frame, manager, ajouteCourbe, QApplication::activeWindow());
    // If the preparation fails, the window is freed without having been shown and the caller gets
    // the error.
    try {
        if (manager)
            OleCheck(manager->PreparerConcentration(frame.Spectro().Get(), ajouteCourbe ? -1 : 0, longueurOnde,
                                                    calibrer ? -1 : 0, frame.UniteGL() ? -1 : 0, 0, 1.0, 0.0, 0,
                                                    "{00000000-0000-0000-0000-000000000000}"));
    } catch (...) {
        delete f;
        throw;
    }
    ExecuteModal(*f);
    delete f;
}

void TFicheAcquisitionSpectroPasAPas::Debut() {
    BoutonRecommencer->setEnabled(false);
    EtatBouton();
    const ComPtr<ISpectro> s = FFrame.Spectro();
    if (!s) return;
    TCapacitesSpectro brut;
    OleCheck(s->Get_Capacites(&brut));
    const TCapacitesLues c = LitCapacites(brut);
    // The choice of position needs both holder capabilities and at least two positions; otherwise
    // the group stays hidden and Invite asks for a plain change of cuvette.
    if (!(c.PorteCuveA && c.PorteCuveB && c.NbPositions > 1)) return;
    auto* g = static_cast<QGridLayout*>(GroupeEchantillon->layout());
    const QList<QAbstractButton*> lignes = FFrame.BoutonsReference->buttons();
    for (int i = 0; i < lignes.size(); ++i) {
        auto* r = new QRadioButton(lignes[i]->text(), GroupeEchantillon);
        r->setObjectName("PositionSerie" + QString::number(i));
        BoutonsEchantillon->addButton(r, i);
        // Four buttons to a row: button 5 lands in row 1, column 1.
        g->addWidget(r, i / 4, i % 4);
    }
    // The position checked in the frame is taken over. checkedId gives -1 when none is checked,
    // which max turns into the first position.
    if (QAbstractButton* b = BoutonsEchantillon->button(std::max(0, FFrame.BoutonsEchantillon->checkedId())))
        b->setChecked(true);
    GroupeEchantillon->show();
    resize(width(), height() + GroupeEchantillon->sizeHint().height() + 10);
    PositionChoisie();
}

QString TFicheAcquisitionSpectroPasAPas::Unite() const { return FFrame.UniteGL() ? "g/L" : "mol/L"; }

void TFicheAcquisitionSpectroPasAPas::EtatRecommencer() {
    WordBool peut = 0;
    if (FManager) OleCheck(FManager->PeutRecommencer(FFrame.Spectro().Get(), &peut));
    BoutonRecommencer->setEnabled(peut != 0);
}

void TFicheAcquisitionSpectroPasAPas::PositionChoisie() {
    const ComPtr<ISpectro> s = FFrame.Spectro();
    const int p = BoutonsEchantillon->checkedId();
    if (!s || p < 0) return;
    // Button ids start at 0 and the instrument's positions at 1, so the first button selects
    // position 1.
    OleCheck(s->Set_PositionEchantillon(p + 1));
    OleCheck(s->AllerPosition(p + 1));
}

QString TFicheAcquisitionSpectroPasAPas::Invite() const {
    const std::string saisie = bsSkinEditVolume->text().toStdString();
    const std::string unite = Unite().toStdString();
    // isHidden tells whether the group itself was hidden, whatever the state of the window, so the
    // prompt is also right before the window appears on screen.
    if (!GroupeEchantillon->isHidden() && BoutonsEchantillon->checkedId() >= 0) {
        std::string nom;
        if (const ComPtr<ISpectro> s = FFrame.Spectro())
            OleCheck(s->Get_NomPosition(BoutonsEchantillon->checkedId() + 1, &nom));
        return QString::fromStdString(Remplit(i18n::_("Changer cuve %s: concentration %s "), {nom, saisie}) + unite);
    }
    return QString::fromStdString(Remplit(i18n::_("Changer de cuve : concentration %s "), {saisie}) + unite);
}

void TFicheAcquisitionSpectroPasAPas::Acquerir() {
    if (!FManager) return;
    // The prompt comes before the controls are disabled: a refusal leaves the window as it was and
    // measures nothing.
    if (TQuestionneur::Demande(TTypeDialogue::Information, Invite().toStdString(), boutons::OK | boutons::Annuler) !=
        reponse::OK)
        return;
    bsSkinEditVolume->setEnabled(false);
    BoutonAcquerir->setEnabled(false);
    BoutonRecommencer->setEnabled(false);
    // Restores the controls however the measurement ends. The edit is enabled before it is given
    // the focus, which a disabled widget would not take. The destructor is implicitly noexcept, so
    // an exception leaving it would end the program; hence the catch around the manager's query.
    struct TFin {
        TFicheAcquisitionSpectroPasAPas& f;
        ~TFin() {
            f.bsSkinEditVolume->setEnabled(true);
            f.EtatBouton();
            f.bsSkinEditVolume->setFocus();
            try {
                f.EtatRecommencer();
            } catch (const std::exception&) {
                // The step's own error is the one reported.
            }
        }
    } fin{*this};
    double c = StrToFloatSecurise(bsSkinEditVolume->text().toStdString());
    // The concentration travels by address, but a value written back by the manager is not used
    // here.
    OleCheck(FManager->AcquerirConcentration(FFrame.Spectro().Get(), &c));
}

void TFicheAcquisitionSpectroPasAPas::Recommencer() {
    if (!FManager) return;
    double c = 0;
    OleCheck(FManager->RecommencerDernierPoint(FFrame.Spectro().Get(), &c));
    // The concentration of the point being redone returns to the edit, ready to be measured again
    // or corrected.
    bsSkinEditVolume->setText(QString::fromStdString(FloatToStrFixed(c, 4, 2)));
    EtatRecommencer();
}
