#include "app/graph/nomcourbe.h"
#include "app/processing/fichesynthesebase.h"

#include "app/graph/ensembleadaptation.h"
#include "app/graph/feuillegraphique.h"
#include "app/graph/framegraphique2d.h"
#include "app/graph/pointeur.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/questionneur.h"
#include "app/processing/fichefft.h"
#include "app/processing/plantraitement.h"
#include "app/widgets/texteqt.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/messages.h"
#include "core/base/texte/base64crc.h"
#include "core/base/texte/fctguid.h"
#include "core/program/cartes.h"
#include "core/program/gestionmanager.h"
#include "shared/acquisition.h"
#include "shared/affichages.h"
#include "shared/carte.h"
#include "shared/edition.h"
#include "shared/safecall.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kTagData = "DATA-SYNTHESE";

std::vector<double> LitValeurs(const ComPtr<ICourbe1D>& v) {
    std::vector<double> r;
    int32_t n = 0;
    if (v) OleCheck(v->Get_NbData(&n));
    r.resize(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) OleCheck(v->Get_Valeur(i, &r[static_cast<size_t>(i)]));
    return r;
}

// The synthesis windows of the registry: series, new spectrum, amplitude and phase, curve.
constexpr int kFichesSynthese[] = {34, 35, 36, 37};

} // namespace

// ---------------------------------------------------------------------------------------------
// Saved settings

const TClasseInfo& TDataPourSyntheseBase::StaticClassInfo() {
    using D = TDataPourSyntheseBase;
    using P = TProp<D>;
    static const TClasseInfo info("TDataPourSyntheseBase", &TClassSauvegarde::StaticClassInfo(), FabriqueDe<D>,
                                  {
                                      P::Entier("NbPoints", &D::NbPoints),
                                      P::Reel("Te", &D::Te),
                                      P::Booleen("ReCalcul", &D::ReCalcul),
                                      P::Booleen("Avance", &D::Avance),
                                      P::Booleen("FiltreActif", &D::FiltreActif),
                                      P::Entier("CRCChaineSourceX", &D::CRCChaineSourceX),
                                      P::Entier("CRCChaineSourceY", &D::CRCChaineSourceY),
                                      P::Entier("CRCChaineSource2X", &D::CRCChaineSource2X),
                                      P::Entier("CRCChaineSource2Y", &D::CRCChaineSource2Y),
                                      P::ChaineLarge("IDFAmplitudeString", &D::IDFAmplitudeString),
                                  });
    return info;
}

const TClasseInfo& TMemorisationFicheSyntheseBase::StaticClassInfo() {
    using M = TMemorisationFicheSyntheseBase;
    static const TClasseInfo info("TMemorisationFicheSyntheseBase", &TMemorisationTraitement::StaticClassInfo(),
                                  FabriqueDe<M>, {TProp<M>::Booleen("ModeAvance", &M::ModeAvance)});
    return info;
}

namespace {
const TEnregistreClasse enregistreDataSynthese(TDataPourSyntheseBase::StaticClassInfo());
const TEnregistreClasse enregistreMemoireSynthese(TMemorisationFicheSyntheseBase::StaticClassInfo());
} // namespace

TDataPourSyntheseBase::TDataPourSyntheseBase()
    : TClassSauvegarde(CreateSpeed), IDFAmplitudeString(GUIDToString(TGUID{})) {}

std::string TDataPourSyntheseBase::GetData(int32_t aNbPoints, double aTe, bool aReCalcul, bool aAvance,
                                           bool aFiltreActif, uint32_t aCRCChaineSourceX,
                                           uint32_t aCRCChaineSourceY, uint32_t aCRCChaineSource2X,
                                           uint32_t aCRCChaineSource2Y, const TGUID& aIDFAmplitude) {
    TDataPourSyntheseBase d;
    d.NbPoints = aNbPoints;
    d.Te = aTe;
    d.ReCalcul = aReCalcul;
    d.Avance = aAvance;
    d.FiltreActif = aFiltreActif;
    d.CRCChaineSourceX = aCRCChaineSourceX;
    d.CRCChaineSourceY = aCRCChaineSourceY;
    d.CRCChaineSource2X = aCRCChaineSource2X;
    d.CRCChaineSource2Y = aCRCChaineSource2Y;
    d.IDFAmplitudeString = GUIDToString(aIDFAmplitude);
    return d.GetDataXML(kTagData);
}

void TDataPourSyntheseBase::SetData(const std::string& Value, int32_t& aNbPoints, double& aTe, bool& aReCalcul,
                                    bool& aAvance, bool& aFiltreActif, uint32_t& aCRCChaineSourceX,
                                    uint32_t& aCRCChaineSourceY, uint32_t& aCRCChaineSource2X,
                                    uint32_t& aCRCChaineSource2Y, TGUID& aIDFAmplitude) {
    TDataPourSyntheseBase d;
    if (!Value.empty()) d.SetDataXML(kTagData, Value);
    aNbPoints = d.NbPoints;
    aTe = d.Te;
    aReCalcul = d.ReCalcul;
    aAvance = d.Avance;
    aFiltreActif = d.FiltreActif;
    aCRCChaineSourceX = d.CRCChaineSourceX;
    aCRCChaineSourceY = d.CRCChaineSourceY;
    aCRCChaineSource2X = d.CRCChaineSource2X;
    aCRCChaineSource2Y = d.CRCChaineSource2Y;
    aIDFAmplitude = TFctGuid::StringToGuidSecurise(d.IDFAmplitudeString);
}

uint32_t CRCValeurs(const ComPtr<ICourbe2D>& c, bool abscisse) {
    const ComPtr<ICourbe1D> v = VariableTraitement(c, abscisse);
    if (!v) return 0;
    ComPtr<IDataXML> d = v.As<IDataXML>();
    if (!d) return 0;
    std::string texte;
    OleCheck(d->Get_DataXML("DONNEES", &texte));
    return static_cast<uint32_t>(Crc32Chaine(texte));
}

std::vector<double> FenetreAttenuation(int32_t n) {
    std::vector<double> w(static_cast<size_t>(std::max(n, 0)), 1.0);
    int32_t q = ArrondiPair(n / 10.0) - 1;
    if (q < 1) return w;
    const int32_t q0 = q;
    const double dixieme = n / 10.0;
    for (int32_t i = 0; i < n; ++i) {
        if (i <= q)
            w[static_cast<size_t>(i)] = static_cast<double>(i) / q0;
        else if (i < n - q)
            w[static_cast<size_t>(i)] = 1;
        else {
            w[static_cast<size_t>(i)] = q / dixieme;
            --q;
        }
    }
    return w;
}

void EcritValeursUnMessage(const ComPtr<ICourbe1D>& v, const std::vector<double>& valeurs) {
    if (!v) return;
    OleCheck(v->Set_ActiveMessage(WB_FALSE));
    try {
        OleCheck(v->Set_NbData(static_cast<int32_t>(valeurs.size())));
        for (size_t i = 0; i < valeurs.size(); ++i) OleCheck(v->Set_Valeur(valeurs[i], static_cast<int32_t>(i)));
    } catch (...) {
        v->Set_ActiveMessage(WB_TRUE);
        throw;
    }
    OleCheck(v->Set_ActiveMessage(WB_TRUE));
    if (!valeurs.empty()) OleCheck(v->Set_Valeur(valeurs[0], 0));
}

// ---------------------------------------------------------------------------------------------
// The window

TFicheSyntheseBase::TFicheSyntheseBase(QWidget* parent)
    : TFicheTraitementBase(parent, [] { return std::make_unique<TMemorisationFicheSyntheseBase>(); }) {
    QVBoxLayout* l = LayoutSpecifique;
    bsSkinGroupBoxAvance = new QGroupBox(Q(i18n::_("Avancé")), ZoneSpecifique);
    bsSkinGroupBoxAvance->setObjectName("bsSkinGroupBoxAvance");
    bsSkinGroupBoxAvance->setCheckable(true);
    bsSkinGroupBoxAvance->setChecked(false);
    auto* la = new QVBoxLayout(bsSkinGroupBoxAvance);
    auto* h1 = new QHBoxLayout;
    LabelTemps = new QLabel(Q(i18n::_("Temps d'échantillonage :")), bsSkinGroupBoxAvance);
    EditTemps = new QLineEdit("0.0000050", bsSkinGroupBoxAvance);
    EditTemps->setObjectName("EditTemps");
    h1->addWidget(LabelTemps);
    h1->addWidget(EditTemps, 1);
    h1->addWidget(new QLabel(Q(i18n::_("(seconde)")), bsSkinGroupBoxAvance));
    la->addLayout(h1);
    auto* h2 = new QHBoxLayout;
    LabelNbPoints = new QLabel(Q(i18n::_("Nombre de Points :")), bsSkinGroupBoxAvance);
    EditNbPoints = new QSpinBox(bsSkinGroupBoxAvance);
    EditNbPoints->setObjectName("EditNbPoints");
    EditNbPoints->setRange(1, 1 << 24);
    EditNbPoints->setValue(200);
    h2->addWidget(LabelNbPoints);
    h2->addWidget(EditNbPoints, 1);
    la->addLayout(h2);
    CaseRecalcul = new QCheckBox(Q(i18n::_("Re calcul si F10")), bsSkinGroupBoxAvance);
    CaseRecalcul->setChecked(true);
    la->addWidget(CaseRecalcul);
    l->addWidget(bsSkinGroupBoxAvance);
    bsSkinGroupBoxAvance->hide();

    BoutonRetourChoixSynthese = new QPushButton(Q(i18n::_("Autre Type de Synthèse")), ZoneSpecifique);
    BoutonRetourChoixSynthese->setObjectName("BoutonRetourChoixSynthese");
    BoutonRetourChoixSynthese->setToolTip(Q(i18n::_("Autre Type de Synthèse")));
    l->addWidget(BoutonRetourChoixSynthese);

    BoutonEmettreSignalModeGBF = new QPushButton(Q(i18n::_("Emission Signal sur SA1")), ZoneSpecifique);
    BoutonEmettreSignalModeGBF->setObjectName("BoutonEmettreSignalModeGBF");
    l->addWidget(BoutonEmettreSignalModeGBF);
    BoutonEmettreSyntheseModeGBF = new QPushButton(Q(i18n::_("Emission Synthèse sur SA1")), ZoneSpecifique);
    BoutonEmettreSyntheseModeGBF->setObjectName("BoutonEmettreSyntheseModeGBF");
    l->addWidget(BoutonEmettreSyntheseModeGBF);

    GroupBoxSequence = new QGroupBox(Q(i18n::_("Séquence")), ZoneSpecifique);
    GroupBoxSequence->setObjectName("GroupBoxSequence");
    GroupBoxSequence->setCheckable(true);
    GroupBoxSequence->setChecked(false);
    auto* ls = new QVBoxLayout(GroupBoxSequence);
    BoutonRaieSuivante = new QPushButton(Q(i18n::_("Ajout harmonique suivant")), GroupBoxSequence);
    BoutonRaieSuivante->setObjectName("BoutonRaieSuivante");
    BoutonRaiePrecedente = new QPushButton(Q(i18n::_("Suppression harmonique précédent")), GroupBoxSequence);
    BoutonRaiePrecedente->setObjectName("BoutonRaiePrecedente");
    BoutonConserverCourbe = new QPushButton(Q(i18n::_("Conserver courbe actuelle")), GroupBoxSequence);
    BoutonConserverCourbe->setObjectName("BoutonConserverCourbe");
    for (QPushButton* b : {BoutonRaieSuivante, BoutonRaiePrecedente, BoutonConserverCourbe}) {
        ls->addWidget(b);
        b->hide();
    }
    l->addWidget(GroupBoxSequence);
    CaseFiltre = new QCheckBox(Q(i18n::_("Filtre pour emission sur HP")), ZoneSpecifique);
    CaseFiltre->setObjectName("CaseFiltre");
    l->addWidget(CaseFiltre);
    BoutonCalcul->hide();

    connect(BoutonRetourChoixSynthese, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { BoutonRetourChoixSyntheseClick(); }); });
    connect(BoutonRaieSuivante, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { BoutonRaieSuivanteClick(); }); });
    connect(BoutonRaiePrecedente, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { BoutonRaiePrecedenteClick(); }); });
    connect(BoutonConserverCourbe, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { BoutonConserverCourbeClick(); }); });
    connect(GroupBoxSequence, &QGroupBox::toggled, this,
            [this] { ExecuteAction([this] { GroupBoxSequenceChangeRollUpState(); }); });
    connect(BoutonEmettreSyntheseModeGBF, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { BoutonEmettreSyntheseModeGBFClick(); }); });
    connect(BoutonEmettreSignalModeGBF, &QPushButton::clicked, this,
            [this] { ExecuteAction([this] { BoutonEmettreSignalModeGBFClick(); }); });

    Memoire().SetNomDefautNouveau(MsgSyntheseDe());
    CalculEnCours = false;
    FIndexRaieEnCours = 0;
    ModeSequenceEnCours = false;
    const bool rx4 = TIndexCarteEstRX4();
    BoutonEmettreSyntheseModeGBF->setVisible(rx4);
    BoutonEmettreSignalModeGBF->setVisible(rx4);
    CaseFiltre->setVisible(rx4);
    InitFiche();
    InitTraitement();
    PlaceBoutonsEmission();
}

TFicheSyntheseBase::~TFicheSyntheseBase() = default;

ComPtr<ICourbe2D> TFicheSyntheseBase::Courbe(const TGUID& g) const {
    ComPtr<ICourbe2D> c;
    ComPtr<ICourbes2D> m = ManagerCourbes();
    if (m && !g.IsNull() && m->RechercherCourbeParIDF(g, c.Put()) != S_OK) c = nullptr;
    return c;
}

double TFicheSyntheseBase::Temps() const {
    QString t = EditTemps->text().trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0;
}

void TFicheSyntheseBase::showEvent(QShowEvent* e) {
    TFicheTraitementBase::showEvent(e);
    ExecuteAction([this] {
        BoutonCalculValideSynthese();
        VisibiliteEmission(true);
    });
}

void TFicheSyntheseBase::changeEvent(QEvent* e) {
    TFicheTraitementBase::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) ExecuteAction([this] { VisibiliteEmission(true); });
}

void TFicheSyntheseBase::closeEvent(QCloseEvent* e) {
    TFicheTraitementBase::closeEvent(e);
    ExecuteAction([this] {
        StopSequence(false);
        ActivePointeursSpectres(false);
    });
}

void TFicheSyntheseBase::VisibiliteEmission(bool) {
    if (!TIndexCarteEstRX4()) {
        BoutonEmettreSyntheseModeGBF->hide();
        CaseFiltre->hide();
        BoutonEmettreSignalModeGBF->hide();
        PlaceBoutonsEmission();
        return;
    }
    WordBool present = WB_FALSE;
    if (ICarte* c = GetInstanceCarte()) c->Present(&present);
    BoutonEmettreSyntheseModeGBF->setVisible(present != WB_FALSE);
    CaseFiltre->setVisible(BoutonEmettreSyntheseModeGBF->isVisibleTo(this));
    PlaceBoutonsEmission();
}

void TFicheSyntheseBase::PlaceBoutonsEmission() {
    // The layout stacks the visible controls in their order; only the height follows.
    AjusteHauteur();
}

void TFicheSyntheseBase::AjusteHauteur() {
    adjustSize();
}

void TFicheSyntheseBase::FicheToMemorisation() {
    static_cast<TMemorisationFicheSyntheseBase&>(Memoire()).ModeAvance = bsSkinGroupBoxAvance->isChecked();
}

std::string TFicheSyntheseBase::GetDataTraitementSpecifique() {
    return TDataPourSyntheseBase::GetData(EditNbPoints->value(), Temps(), CaseRecalcul->isChecked(),
                                          !bsSkinGroupBoxAvance->isChecked(), CaseFiltre->isChecked(),
                                          fCRCChaineSourceX, fCRCChaineSourceY, fCRCChaineSource2X,
                                          fCRCChaineSource2Y, fIDFAmplitude);
}

void TFicheSyntheseBase::SetDataTraitementSpecifique(const std::string& aData) {
    TFicheTraitementBase::SetDataTraitementSpecifique(aData);
    RestaureParametres();
}

void TFicheSyntheseBase::RestaureParametres() {
    int32_t n = 200;
    double te = 5e-6;
    bool recalcul = true, replie = true, filtre = false;
    TDataPourSyntheseBase::SetData(Memoire().Data(), n, te, recalcul, replie, filtre, fCRCChaineSourceX,
                                   fCRCChaineSourceY, fCRCChaineSource2X, fCRCChaineSource2Y, fIDFAmplitude);
    EditNbPoints->setValue(n);
    EditTemps->setText(QString::number(te, 'f', 7));
    CaseRecalcul->setChecked(recalcul);
    CaseFiltre->setChecked(filtre);
    const QSignalBlocker b(bsSkinGroupBoxAvance);
    bsSkinGroupBoxAvance->setChecked(!replie);
}

void TFicheSyntheseBase::PanelSourceDragDrop(const TInfoDragDrop& aInfo) {
    TFicheTraitementBase::PanelSourceDragDrop(aInfo);
    RestaureParametres();
}

bool TFicheSyntheseBase::ValiderCalcul(int aNbCourbeSource) {
    TMemorisationTraitement& m = Memoire();
    if ((aNbCourbeSource > 1 && !m.FournirSource2()) || !m.FournirSource()) return false;
    FicheToMemorisation();
    m.ValidationDuTraitement(GetDataTraitementSpecifique(), false);
    return m.FournirSource() != nullptr;
}

void TFicheSyntheseBase::ApresCalcul() {
    TMemorisationTraitement& m = Memoire();
    ComPtr<ICourbe2D> d = m.FournirDestination();
    if (!d) return;
    const ComPtr<ICourbe1D> dx = VariableTraitement(d, true), dy = VariableTraitement(d, false);
    OleCheck(dy->Set_LSB(1e-9));
    OleCheck(dx->Set_Nom(NomCourbeTraduit("Temps")));
    OleCheck(dx->Set_Unite(IDFUniteTemps));
    if (NouvelleCourbe) AvertirGraphe(0, 0, "", 50);
    // The graphs showing the result widen the result's range to their scale when it lies inside.
    TGUID g{};
    OleCheck(d->Get_IDF(&g));
    double ymin = 0, ymax = 0;
    OleCheck(dy->Get_DataMin(&ymin));
    OleCheck(dy->Get_DataMax(&ymax));
    if (ComPtr<IAffichages> a = ManagerAffichages())
        for (int32_t k = 0;; ++k) {
            ComPtr<IAffichage> af;
            if (a->Get_AffichageCourbe(g, k, af.Put()) != S_OK || !af) break;
            TGUID graphe{};
            WordBool principale = WB_TRUE;
            OleCheck(af->Get_IDFGraphique(&graphe));
            OleCheck(af->Get_OrdonneePrincipale(&principale));
            TFrameGraphique2D* f = RechercheGraphique2DTraitement(GUIDToString(graphe));
            if (!f || !f->isVisible()) continue;
            TEnsembleAdaptation* ad = f->FeuilleGraphique->FAdaptation.get();
            IAdaptationReelToReel* o = principale ? ad->OrdonneePrincipale.Get() : ad->OrdonneeSecondaire.Get();
            if (!o) continue;
            if (Min1(o) > ymin) OleCheck(dy->Set_MinPlageCapteur(ymin));
            if (Max1(o) < ymax) OleCheck(dy->Set_MaxPlageCapteur(ymax));
        }
    AvertirGraphe(3, 0, GUIDToString(g), 46);
    if (ComPtr<ICourbe2D> s = Courbe(m.Source())) {
        fCRCChaineSourceX = CRCValeurs(s, true);
        fCRCChaineSourceY = CRCValeurs(s, false);
        if (FSource2Active)
            if (ComPtr<ICourbe2D> s2 = Courbe(m.Source2())) {
                fCRCChaineSource2X = CRCValeurs(s2, true);
                fCRCChaineSource2Y = CRCValeurs(s2, false);
            }
    }
}

bool TFicheSyntheseBase::BoutonCalculValideSynthese() {
    const bool r = TFicheTraitementBase::BoutonCalculValide();
    GroupBoxSequence->setEnabled(r);
    BoutonEmettreSyntheseModeGBF->setEnabled(GroupBoxSequence->isEnabled());
    BoutonEmettreSignalModeGBF->setEnabled(GroupBoxSequence->isEnabled());
    MAJBoutonsSequence();
    return r;
}

void TFicheSyntheseBase::CourbeModifier(const std::string& aString) {
    TFicheTraitementBase::CourbeModifier(aString);
    TFicheMainBase* principale = TFicheMainBase::Instance();
    if (principale && principale->AcquisitionEnCours()) return;
    if (CalculEnCours || !CourbesSourcesModidiees()) return;
    TMemorisationTraitement& m = Memoire();
    if (!m.FournirSource() || !m.FournirDestination()) return;
    ExecuteAction([this] { RelanceSynthese(); });
}

void TFicheSyntheseBase::BoutonRetourChoixSyntheseClick() {
    close();
    if (TFicheBaseSkin* f = GestionFiche().FicheParIndex(33)) {
        f->show();
        f->raise();
    }
}

void TFicheSyntheseBase::BoutonConserverCourbeClick() {
    ComPtr<ICourbe2D> d = Memoire().FournirDestination();
    ComPtr<ICourbes2D> m = ManagerCourbes();
    if (d && m) OleCheck(m->Dupliquer(d.Get()));
}

// ---------------------------------------------------------------------------------------------
// The harmonic sequence

bool TFicheSyntheseBase::LigneVide(size_t i) const {
    const double a = i < CourbeMem1.size() ? CourbeMem1[i] : 0;
    const double b = i < CourbeMem2.size() ? CourbeMem2[i] : 0;
    return a == 0 && b == 0;
}

void TFicheSyntheseBase::EffaceRaies(const ComPtr<ICourbe2D>& c) {
    const ComPtr<ICourbe1D> y = VariableTraitement(c, false);
    int32_t n = 0;
    OleCheck(y->Get_NbData(&n));
    EcritValeursUnMessage(y, std::vector<double>(static_cast<size_t>(std::max(n, 0)), 0.0));
}

void TFicheSyntheseBase::RestaureRaies(const ComPtr<ICourbe2D>& c, const std::vector<double>& m) {
    EcritValeursUnMessage(VariableTraitement(c, false), m);
}

void TFicheSyntheseBase::GroupBoxSequenceChangeRollUpState() {
    const bool deroule = GroupBoxSequence->isChecked();
    for (QPushButton* b : {BoutonRaieSuivante, BoutonRaiePrecedente, BoutonConserverCourbe}) b->setVisible(deroule);
    if (deroule) {
        ModeSequenceEnCours = true;
        const ComPtr<ICourbe2D> c1 = Courbe(IDF_PourCourbeMem1), c2 = Courbe(IDF_PourCourbeMem2);
        if (c1 || c2) {
            ActivePointeursSpectres(false);
            Cpt_Sequcence = Cpt_Sequcence2 = 0;
            CourbeMem1 = c1 ? LitValeurs(VariableTraitement(c1, false)) : std::vector<double>{};
            CourbeMem2 = c2 ? LitValeurs(VariableTraitement(c2, false)) : std::vector<double>{};
            FSequenceEnCours = true;
            // The lines saved, each curve is cleared (one change reported per curve).
            CalculEnCours = false;
            if (c1) EffaceRaies(c1);
            if (c2) EffaceRaies(c2);
            MasquerToutesLesRaies();
        }
    } else {
        ModeSequenceEnCours = false;
        StopSequence(true);
    }
    AjusteHauteur();
    MAJBoutonsSequence();
}

void TFicheSyntheseBase::MasquerToutesLesRaies() {
    const ComPtr<ICourbe2D> c1 = Courbe(IDF_PourCourbeMem1), c2 = Courbe(IDF_PourCourbeMem2);
    if (!c1 && !c2) return;
    Cpt_Sequcence = Cpt_Sequcence2 = 0;
}

void TFicheSyntheseBase::BoutonRaieSuivanteClick() {
    const ComPtr<ICourbe2D> c1 = Courbe(IDF_PourCourbeMem1), c2 = Courbe(IDF_PourCourbeMem2);
    if (!c1 || !FSequenceEnCours) return;
    const size_t n = static_cast<size_t>(NbDataCourbe(c1));
    for (size_t j = static_cast<size_t>(std::max(Cpt_Sequcence, 0)); j < n; ++j) {
        if (LigneVide(j)) continue;
        const int32_t i = static_cast<int32_t>(j);
        Cpt_Sequcence = i + 1;
        if (c2) OleCheck(VariableTraitement(c2, false)->Set_Valeur(j < CourbeMem2.size() ? CourbeMem2[j] : 0, i));
        OleCheck(VariableTraitement(c1, false)->Set_Valeur(j < CourbeMem1.size() ? CourbeMem1[j] : 0, i));
        break;
    }
    MAJBoutonsSequence();
}

void TFicheSyntheseBase::BoutonRaiePrecedenteClick() {
    const ComPtr<ICourbe2D> c1 = Courbe(IDF_PourCourbeMem1), c2 = Courbe(IDF_PourCourbeMem2);
    if (!c1 || !FSequenceEnCours) return;
    for (int32_t i = Cpt_Sequcence - 1; i >= 0; --i) {
        if (LigneVide(static_cast<size_t>(i))) continue;
        Cpt_Sequcence = i;
        if (c2) OleCheck(VariableTraitement(c2, false)->Set_Valeur(0, i));
        OleCheck(VariableTraitement(c1, false)->Set_Valeur(0, i));
        break;
    }
    MAJBoutonsSequence();
}

void TFicheSyntheseBase::MAJBoutonsSequence() {
    const ComPtr<ICourbe2D> c1 = Courbe(IDF_PourCourbeMem1);
    bool suivant = false, precedent = false;
    if (c1 && FSequenceEnCours) {
        const size_t n = static_cast<size_t>(NbDataCourbe(c1));
        for (size_t j = static_cast<size_t>(std::max(Cpt_Sequcence, 0)); j < n && !suivant; ++j)
            suivant = !LigneVide(j);
        for (size_t j = 0; j < static_cast<size_t>(std::max(Cpt_Sequcence, 0)) && j < n && !precedent; ++j)
            precedent = !LigneVide(j);
    }
    Cpt_Sequcence2 = (suivant ? 1 : 0) + (precedent ? 2 : 0);
    BoutonRaieSuivante->setEnabled(suivant);
    BoutonRaiePrecedente->setEnabled(precedent);
    BoutonConserverCourbe->setEnabled(precedent);
}

void TFicheSyntheseBase::StopSequence(bool aActivePointeur) {
    if (aActivePointeur) ActivePointeursSpectres(true);
    if (!FSequenceEnCours) return;
    FSequenceEnCours = false;
    if (const ComPtr<ICourbe2D> c1 = Courbe(IDF_PourCourbeMem1)) RestaureRaies(c1, CourbeMem1);
    if (const ComPtr<ICourbe2D> c2 = Courbe(IDF_PourCourbeMem2)) RestaureRaies(c2, CourbeMem2);
    CourbeMem1.clear();
    CourbeMem2.clear();
    MAJBoutonsSequence();
}

void TFicheSyntheseBase::StopSequenceModifTailleBoite() {
    if (!GroupBoxSequence->isChecked()) return;
    {
        const QSignalBlocker b(GroupBoxSequence);
        GroupBoxSequence->setChecked(false);
    }
    for (QPushButton* b : {BoutonRaieSuivante, BoutonRaiePrecedente, BoutonConserverCourbe}) b->hide();
    ModeSequenceEnCours = false;
    StopSequence(false);
    AjusteHauteur();
    MAJBoutonsSequence();
}

// ---------------------------------------------------------------------------------------------
// Pointer tools

namespace {

TFeuilleGraphique* FeuilleDe(const TGUID& graphe) {
    TFrameGraphique2D* f = RechercheGraphique2DTraitement(GUIDToString(graphe));
    return f ? f->FeuilleGraphique.get() : nullptr;
}

void PointeurSur(TFeuilleGraphique* f, bool actif) {
    if (!f) return;
    f->DesactiverLesOutils();
    if (TPointeur* p = f->Pointeur()) p->Execute(actif);
}

} // namespace

void TFicheSyntheseBase::ActivePointeursSpectres(bool aActif) {
    ComPtr<IAffichages> a = ManagerAffichages();
    if (!a) return;
    const TGUID classe = TFctGuid::StringToGuidSecurise(IDFClasseSpectre);
    int32_t n = 0;
    OleCheck(a->Get_NbElement(&n));
    std::vector<TGUID> graphes;
    for (int32_t i = 0; i < n; ++i) {
        ComPtr<IAffichage> af;
        if (a->Get_Affichage(i, af.Put()) != S_OK || !af) continue;
        TGUID gc{}, g{};
        OleCheck(af->Get_IDFCourbe2D(&gc));
        const ComPtr<ICourbe2D> c = Courbe(gc);
        if (!c) continue;
        TGUID cl{};
        OleCheck(c->Get_ClassDeCourbe(&cl));
        if (cl != classe) continue;
        OleCheck(af->Get_IDFGraphique(&g));
        if (std::find(graphes.begin(), graphes.end(), g) == graphes.end()) graphes.push_back(g);
    }
    for (const TGUID& g : graphes) PointeurSur(FeuilleDe(g), aActif);
}

void TFicheSyntheseBase::ActivePointeurs(const std::vector<std::string>& aCourbes) {
    ComPtr<IAffichages> a = ManagerAffichages();
    if (!a) return;
    for (const std::string& texte : aCourbes) {
        ComPtr<IAffichage> af;
        if (a->Get_AffichageCourbe(TFctGuid::StringToGuidSecurise(texte), 0, af.Put()) != S_OK || !af) continue;
        TGUID g{};
        OleCheck(af->Get_IDFGraphique(&g));
        PointeurSur(FeuilleDe(g), true);
    }
}

void StopSequencesSynthese() {
    for (int n : kFichesSynthese)
        if (auto* f = dynamic_cast<TFicheSyntheseBase*>(GestionFiche().Existante(n)); f && f->isVisible())
            f->StopSequenceModifTailleBoite();
}

// ---------------------------------------------------------------------------------------------
// Emission on SA1

void TFicheSyntheseBase::EmissionSA1(bool aSynthese) {
    if (!TIndexCarteEstRX4()) return;
    ICarte* carte = GetInstanceCarte();
    if (!carte) return;
    WordBool present = WB_FALSE;
    OleCheck(carte->Present(&present));
    if (!present) return;
    // Armed before the first output call: the box's closing, or an error on the way, switches the
    // outputs off while the card still answers.
    struct Arret {
        ICarte* carte;
        ~Arret() {
            WordBool p = WB_FALSE;
            if (carte->Present(&p) != S_OK || !p) return;
            ComPtr<ISorties> s;
            if (carte->Sorties(0, s.Put()) == S_OK && s) s->TouteSortieOFF();
        }
    };
    const Arret arret{carte};
    ComPtr<ISorties> sortie;
    const ComPtr<ICourbe2D> c = aSynthese ? Memoire().FournirDestination() : Courbe(Memoire().Source());
    if (c) {
        const int32_t n = NbDataCourbe(c);
        TGestionManager* hub = GetGestionManager();
        IManagerAcquisition* acquisition = hub ? hub->FManagerAcquisition.Get() : nullptr;
        if (!acquisition) LeverAvertissement(i18n::_("Le service d'acquisition est absent"));
        ComPtr<ICourbe2D> courbeSortie;
        OleCheck(acquisition->PrepareSortie(0, n, courbeSortie.Put()));
        OleCheck(carte->Sorties(0, sortie.Put()));
        PSafeArray px = nullptr, py = nullptr;
        OleCheck(sortie->Get_DataX(&px));
        OleCheck(sortie->Get_DataY(&py));
        ComPtr<IAcquisition> acq;
        OleCheck(carte->Acquisition(acq.Put()));
        OleCheck(acq->Set_NombreDePoint(n));
        const ComPtr<ICourbe1D> cx = VariableTraitement(c, true), cy = VariableTraitement(c, false);
        double x0 = 0, x1 = 0;
        if (n > 1) {
            OleCheck(cx->Get_Valeur(0, &x0));
            OleCheck(cx->Get_Valeur(1, &x1));
        }
        OleCheck(sortie->Set_Te(x1 - x0));
        const std::vector<double> w = CaseFiltre->isChecked() ? FenetreAttenuation(n) : std::vector<double>{};
        for (int32_t i = 0; i < n; ++i) {
            double x = 0, y = 0;
            OleCheck(cx->Get_Valeur(i, &x));
            OleCheck(cy->Get_Valeur(i, &y));
            const size_t k = static_cast<size_t>(i);
            if (px && k < px->Size()) (*px)[k] = x;
            if (py && k < py->Size()) (*py)[k] = w.empty() ? y : y * w[k];
        }
        OleCheck(sortie->Set_ModePermanent(WB_TRUE));
        OleCheck(sortie->Charge());
        OleCheck(sortie->Set_Active(WB_TRUE));
        OleCheck(sortie->TouteSortieON());
    }
    TQuestionneur::Demande(TTypeDialogue::Information, i18n::_("Emission en cours") + "...", boutons::Annuler);
}
