/*
 * Drives two output panels, hands them curves picked from a shared pop-up and passes the user's
 * commands on to HoteAcquisition. A panel asks for curves with DemandeCourbes, the pop-up is
 * rebuilt from the curve manager, and a1Click sends the choice to the panel of the current tab.
 * The CRC of the ordinate taken at that moment lets MAJ_CourbeEmise notice later that the data
 * changed. InitCarte fits the tabs and ranges to the card and changes nothing without one.
 */
#include "app/acquisition/frameemission.h"

#include "app/acquisition/frameemissionparam.h"
#include "app/acquisition/hoteacquisition.h"
#include "app/acquisition/outilscarte.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/program/configurationfonctionreseau.h"
#include "core/program/gestionmanager.h"
#include "shared/courbes.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

ComPtr<ICourbe2D> CourbeALaPosition(int32_t k) {
    TGestionManager* hub = GetGestionManager();
    if (!hub) return {};
    ComPtr<ICourbe2D> c;
    OleCheck(hub->FManagerCourbe2D()->Get_Courbe(k, c.Put()));
    return c;
}

// A curve without an ordinate counts as CRC 0, both when it is chosen and when it is compared
// later.
uint32_t CRCOrdonnee(ICourbe2D* c) {
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    uint32_t crc = 0;
    if (y) OleCheck(y->CalculCRC(&crc));
    return crc;
}
} // namespace

TFrameEmission::TFrameEmission(QWidget* parent) : QWidget(parent) {
    setObjectName("Emission");
    auto* v = new QVBoxLayout(this);
    bsSkinPageControl1 = new QTabWidget(this);
    // Made without a parent: addTab below hands them to the tab widget, which then owns them.
    FrameEmissionParam1 = new TFrameEmissionParam;
    FrameEmissionParam2 = new TFrameEmissionParam;
    bsSkinTabSheetSortie1 = FrameEmissionParam1;
    bsSkinTabSheetSortie2 = FrameEmissionParam2;
    bsSkinPageControl1->addTab(FrameEmissionParam1, Tr("Sortie 1"));
    bsSkinPageControl1->addTab(FrameEmissionParam2, Tr("Sortie 2"));
    v->addWidget(bsSkinPageControl1);
    bsSkinButtonEmettreSortie = new QPushButton(Tr("Emettre"), this);
    CaseModeGBF = new QCheckBox(Tr(" Mode GBF"), this);
    v->addWidget(bsSkinButtonEmettreSortie);
    v->addWidget(CaseModeGBF);
    bsSkinPopupMenu1 = new QMenu(this);
    bsSkinPageControl1->setCurrentIndex(0);
    connect(CaseModeGBF, &QCheckBox::clicked, this, [this] { CaseModeGBFClick(); });
    connect(bsSkinButtonEmettreSortie, &QPushButton::clicked, this, [this] { bsSkinButtonEmettreSortieClick(); });
    for (TFrameEmissionParam* p : {FrameEmissionParam1, FrameEmissionParam2})
        connect(p, &TFrameEmissionParam::DemandeCourbes, this, [this](QPoint pos) {
            // Rebuilt at each request, since the entries hold positions in the manager's list.
            RafraichirPopupSortie();
            if (!bsSkinPopupMenu1->isEmpty()) bsSkinPopupMenu1->popup(pos);
        });
}

void TFrameEmission::InitCarte() {
    ICarte* carte = outilscarte::Carte();
    if (!carte) return;
    const TInfos infos = *outilscarte::Infos();
    bool permanent = false;
    if (infos.NombreSortie >= 1)
        if (ComPtr<ISorties> s = outilscarte::Sortie(0)) {
            WordBool p = WB_FALSE;
            OleCheck(s->Get_ModePermanentDispo(&p));
            permanent = p != WB_FALSE;
        }
    // The box depends on the first output alone: if only the second one has the permanent mode, it
    // stays hidden.
    CaseModeGBF->setVisible(infos.NombreSortie >= 1 && permanent);
    bsSkinPageControl1->setTabVisible(0, infos.NombreSortie >= 1);
    bsSkinPageControl1->setTabVisible(1, infos.NombreSortie >= 2);
    // There are two panels, so with NombreSortie at 4 the loop still stops after i = 1.
    for (int32_t i = 0; i < 2 && i < infos.NombreSortie; ++i) {
        ComPtr<ISorties> s = outilscarte::Sortie(i);
        if (!s) continue;
        WordBool p = WB_FALSE;
        double mini = -10, maxi = 10;
        OleCheck(s->Get_ModePermanentDispo(&p));
        OleCheck(s->Get_MinAnalogique(&mini));
        OleCheck(s->Get_MaxAnalogique(&maxi));
        Panneau(i)->InitCarte(p != WB_FALSE, mini, maxi);
    }
}

void TFrameEmission::InitialisationAffichage() {
    FrameEmissionParam1->InitialisationAffichage();
    FrameEmissionParam2->InitialisationAffichage();
    bsSkinPageControl1->setCurrentIndex(0);
    FrameEmissionParam1->BoutonsortieUtilisateur->setText(Tr("Courbes"));
    FrameEmissionParam2->BoutonsortieUtilisateur->setText(Tr("Courbes"));
}

std::string TFrameEmission::IDFCourbeUtilisateur(int32_t aIndex) const {
    return Panneau(aIndex)->IDFCourbeUtilisateur;
}

void TFrameEmission::RafraichirPopupSortie() {
    bsSkinPopupMenu1->clear();
    TGestionManager* hub = GetGestionManager();
    if (!hub) return;
    ComPtr<ICourbes2D> courbes = hub->FManagerCourbe2D();
    int32_t n = 0;
    OleCheck(courbes->Get_NbElement(&n));
    for (int32_t k = 0; k < n; ++k) {
        ComPtr<ICourbe2D> c = CourbeALaPosition(k);
        if (!c) continue;
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        std::string nom;
        if (y) OleCheck(y->Get_NomAvecIndex(&nom));
        QAction* a = bsSkinPopupMenu1->addAction(QString::fromStdString(nom));
        // The action keeps the position, not the curve; a1Click looks the curve up again and
        // returns if it gets none.
        connect(a, &QAction::triggered, this, [this, k] { a1Click(k); });
    }
}

void TFrameEmission::a1Click(int32_t k) {
    TFrameEmissionParam* p = bsSkinPageControl1->currentIndex() == 0 ? FrameEmissionParam1 : FrameEmissionParam2;
    ComPtr<ICourbe2D> c = CourbeALaPosition(k);
    if (!c) return;
    TGUID idf{};
    OleCheck(c->Get_IDF(&idf));
    ComPtr<ICourbe1D> y;
    OleCheck(c->Get_Y(y.Put()));
    std::string nom;
    if (y) OleCheck(y->Get_NomAvecIndex(&nom));
    p->ChoisirCourbe(GUIDToString(idf), nom, CRCOrdonnee(c.Get()));
}

void TFrameEmission::MAJ_CourbeEmise() {
    TGestionManager* hub = GetGestionManager();
    if (!hub) return;
    for (TFrameEmissionParam* p : {FrameEmissionParam1, FrameEmissionParam2}) {
        // A panel can keep a curve's identifier after going back to another wave, so the pressed
        // button is tested too.
        if (TFctGuid::StringGuidisNull(p->IDFCourbeUtilisateur) || !p->BoutonsortieUtilisateur->isChecked()) continue;
        ComPtr<ICourbe2D> c;
        OleCheck(hub->FManagerCourbe2D()->RechercherCourbeParIDF(
            TFctGuid::StringToGuidSecurise(p->IDFCourbeUtilisateur), c.Put()));
        if (!c) continue;
        // The sum covers the ordinate only: a change of the abscissa alone is not seen here.
        if (CRCOrdonnee(c.Get()) != p->fCRC_DATA) {
            p->BoutonsortieSinusClick(p->BoutonsortieUtilisateur);
            HoteAcquisition().Avertir(0, 0, 0, std::string());
        }
    }
}

void TFrameEmission::CaseModeGBFClick() {
    const bool gbf = CaseModeGBF->isChecked();
    for (TFrameEmissionParam* p : {FrameEmissionParam1, FrameEmissionParam2}) {
        p->CaseSortiePermanent->setChecked(gbf);
        // setChecked does not emit clicked, so the panel's update is called by hand. Passing the
        // curve button keeps a chosen curve, which any other non-null sender would release; null
        // refreshes the controls without changing the wave.
        p->BoutonsortieSinusClick(p->BoutonsortieUtilisateur->isChecked() ? p->BoutonsortieUtilisateur : nullptr);
    }
    bsSkinButtonEmettreSortie->setVisible(!gbf);
    THoteAcquisition& h = HoteAcquisition();
    h.SortieActiveChange();
    // Each panel update above already called MAJGBF, the first while the second panel still had
    // its old Permanent state. This call comes once both are set and SortieActiveChange has run.
    h.MAJGBF();
    h.TrioRecalcule();
}

void TFrameEmission::bsSkinButtonEmettreSortieClick() {
    if (!outilscarte::Drapeau(&TConfiguration_Fonction_Reseau::FDEFINE_Carte)) return;
    // A click on the box hides this button in GBF mode; a direct call in that mode updates the
    // generator instead of emitting.
    if (CaseModeGBF->isChecked())
        HoteAcquisition().MAJGBF();
    else
        HoteAcquisition().EmettreSorties();
}
