/*
 * Lets the user pick curves by name and has the curves service and the processing service write
 * them to a file. Execute fills the available list from the curve manager and runs the window
 * modally; from then on a name moves between the two lists as the same list item, by double click,
 * drag or button. The format radio buttons decide which options show and which file filter is kept
 * in FFiltre. BoutonValiderClick turns the chosen names into identifiers, passes them to the TXT
 * or CSV export, and closes the window only once that call has succeeded.
 */
#include "app/main/ficheexport.h"

#include "app/graph/fichelettregrecque.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/dialoguefichier.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichemainbase.h"
#include "app/main/questionneur.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/langue/marquetexte.h"
#include "core/base/texte/fctguid.h"
#include "shared/courbes.h"
#include "shared/importexport.h"
#include "shared/runtime.h"

#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// The parent matters: radio buttons exclude one another among those sharing a parent, so each
// group of choices must pass its own group box. With a common parent, choosing a decimal separator
// would uncheck the format.
QRadioButton* Radio(const char* texte, const char* nom, QWidget* parent, QLayout* rang) {
    auto* r = new QRadioButton(Tr(texte), parent);
    r->setObjectName(nom);
    rang->addWidget(r);
    return r;
}

} // namespace

// The two buttons belong to fiche and are handed back through the references. The returned row has
// no parent until the caller adds it to a layout. "OK" does not close the window by itself:
// surValider has to call accept() when its work is done, which lets it refuse and leave the window
// open.
QHBoxLayout* RangeeValiderAnnuler(QDialog& fiche, QPushButton*& valider, QPushButton*& annuler,
                                  std::function<void()> surValider) {
    auto* boutons = new QHBoxLayout;
    valider = new QPushButton(Tr("OK"), &fiche);
    valider->setObjectName("BoutonValider");
    annuler = new QPushButton(Tr("Annuler"), &fiche);
    annuler->setObjectName("BoutonAnnuler");
    boutons->addStretch(1);
    boutons->addWidget(valider);
    boutons->addWidget(annuler);
    // surValider is copied into the connection, so it outlives this call. ExecuteRapporte wraps it
    // because an exception must not escape into Qt's event loop.
    QObject::connect(valider, &QPushButton::clicked, &fiche, [surValider] { ExecuteRapporte(surValider); });
    QObject::connect(annuler, &QPushButton::clicked, &fiche, &QDialog::reject);
    return boutons;
}

// Builds the controls first and connects them afterwards, so the initial choices made on the way
// do not trigger the handlers. The state that depends on the format is then set by one direct call
// at the end.
TFicheExport::TFicheExport(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheExport");
    setWindowTitle(Tr("Export de courbes"));
    resize(640, 480);
    auto* principal = new QVBoxLayout(this);
    auto* listes = new QHBoxLayout;
    ListBoxCourbeDispo = TListeGlissable::DansGroupe(Tr("Courbes disponibles"), TypeCourbe, Qt::MoveAction, this);
    listes->addWidget(ListBoxCourbeDispo->Groupe());

    auto* milieu = new QVBoxLayout;
    BoutonToutAjouter = new QPushButton(Tr("Ajouter toutes les courbes"), this);
    BoutonToutAjouter->setObjectName("BoutonToutAjouter");
    BoutonRetirerTout = new QPushButton(Tr("Retirer toutes les courbes"), this);
    BoutonRetirerTout->setObjectName("BoutonRetirerTout");
    milieu->addStretch(1);
    milieu->addWidget(BoutonToutAjouter);
    milieu->addWidget(BoutonRetirerTout);
    milieu->addStretch(1);
    listes->addLayout(milieu);

    bsSkinGroupBoxAExporter = new QGroupBox(Tr("Courbes à exporter"), this);
    bsSkinGroupBoxAExporter->setObjectName("bsSkinGroupBoxAExporter");
    auto* le = new QVBoxLayout(bsSkinGroupBoxAExporter);
    ListBoxCourbeAExporter = new QListWidget(bsSkinGroupBoxAExporter);
    ListBoxCourbeAExporter->setObjectName("ListBoxCourbeAExporter");
    le->addWidget(ListBoxCourbeAExporter);
    listes->addWidget(bsSkinGroupBoxAExporter);
    principal->addLayout(listes, 1);

    auto* bas = new QHBoxLayout;
    bsSkinRadioGroupFormat = new QGroupBox(Tr("Format"), this);
    bsSkinRadioGroupFormat->setObjectName("bsSkinRadioGroupFormat");
    auto* lf = new QVBoxLayout(bsSkinRadioGroupFormat);
    FormatTXT = Radio("TXT", "FormatTXT", bsSkinRadioGroupFormat, lf);
    FormatCSV_ = Radio("CSV", "FormatCSV", bsSkinRadioGroupFormat, lf);
    FormatTXT->setChecked(true);
    bas->addWidget(bsSkinRadioGroupFormat);

    bsSkinGroupBoxSeparateurs = new QGroupBox(Tr("Choix des séparateurs"), this);
    bsSkinGroupBoxSeparateurs->setObjectName("bsSkinGroupBoxSeparateurs");
    auto* ls = new QHBoxLayout(bsSkinGroupBoxSeparateurs);
    auto* groupeDecimal = new QGroupBox(Tr("Décimal"), bsSkinGroupBoxSeparateurs);
    groupeDecimal->setObjectName("bsSkinRadioGroupDecimal");
    auto* ld = new QVBoxLayout(groupeDecimal);
    DecimalPoint = Radio("Point", "DecimalPoint", groupeDecimal, ld);
    DecimalVirgule = Radio(N_("Virgule"), "DecimalVirgule", groupeDecimal, ld);
    auto* groupeDonnees = new QGroupBox(Tr("Entre les données"), bsSkinGroupBoxSeparateurs);
    groupeDonnees->setObjectName("bsSkinRadioGroupDonnees");
    auto* ln = new QVBoxLayout(groupeDonnees);
    SeparateurPointVirgule = Radio(N_("Point Virgule"), "SeparateurPointVirgule", groupeDonnees, ln);
    SeparateurTabulation = Radio(N_("Tabulation"), "SeparateurTabulation", groupeDonnees, ln);
    ls->addWidget(groupeDecimal);
    ls->addWidget(groupeDonnees);
    bas->addWidget(bsSkinGroupBoxSeparateurs);
    LabelExcel = new QLabel(Tr("Format texte directement reconnu par Excel"), this);
    LabelExcel->setObjectName("LabelExcel");
    LabelExcel->setWordWrap(true);
    bas->addWidget(LabelExcel, 1);
    principal->addLayout(bas);

    principal->addLayout(RangeeValiderAnnuler(*this, BoutonValider, BoutonAnnuler, [this] { BoutonValiderClick(); }));

    // Drops on the export list or its group.
    ListBoxCourbeAExporter->setAcceptDrops(true);
    // In a scroll area the viewport receives the drag events, so both the flag and the filter are
    // needed on it. The group box gets the same treatment so that a drop on its title or margin
    // counts too.
    ListBoxCourbeAExporter->viewport()->setAcceptDrops(true);
    ListBoxCourbeAExporter->viewport()->installEventFilter(this);
    bsSkinGroupBoxAExporter->setAcceptDrops(true);
    bsSkinGroupBoxAExporter->installEventFilter(this);

    connect(BoutonToutAjouter, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonToutAjouterClick(); }); });
    connect(BoutonRetirerTout, &QPushButton::clicked, this, [this] { ExecuteRapporte([this] { BoutonRetirerToutClick(); }); });
    connect(ListBoxCourbeDispo, &QListWidget::itemDoubleClicked, this, [this] { ListBoxCourbeDispoListBoxDblClick(); });
    // A change of format toggles both buttons, so the method runs twice for one click. It reads
    // the state afresh each time and only sets values from it, so the repeat changes nothing.
    connect(FormatTXT, &QRadioButton::toggled, this, [this] { bsSkinRadioGroupFormatClick(); });
    connect(FormatCSV_, &QRadioButton::toggled, this, [this] { bsSkinRadioGroupFormatClick(); });

    // FormatTXT was checked before the connections existed, so FFiltre and the visible options
    // still have to be brought into line with it.
    bsSkinRadioGroupFormatClick();
    DecimalVirgule->setChecked(true);
    SeparateurPointVirgule->setChecked(true);
}

TFicheExport::~TFicheExport() = default;

// Handles drags over the export list and its box in place of the widgets' own handling: returning
// true stops the list from inserting the dropped data itself. Other events go on to the base
// class.
bool TFicheExport::eventFilter(QObject* objet, QEvent* e) {
    if (objet == ListBoxCourbeAExporter->viewport() || objet == bsSkinGroupBoxAExporter) {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. The
            // entry must be accepted, or no drop follows.
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (ListBoxCourbeAExporterDragOver(d->mimeData())) d->acceptProposedAction();
            else d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            if (!ListBoxCourbeAExporterDragOver(d->mimeData())) {
                d->ignore();
                return true;
            }
            d->acceptProposedAction();
            ListBoxCourbeAExporterDragDrop(d->mimeData());
            return true;
        }
        default:
            break;
        }
    }
    return TFicheBaseSkin::eventFilter(objet, e);
}

// Starts again from the document: both lists are emptied, so the choice already made is lost.
// Without a curve manager they stay empty.
void TFicheExport::Remplir() {
    ListBoxCourbeDispo->clear();
    ListBoxCourbeAExporter->clear();
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!courbes) return;
    std::string noms;
    OleCheck(courbes->ListeNoms(&noms));
    // "\r\n" comes first in the pattern so that it counts as one break. Empty lines, such as the
    // one after a final break, give no item.
    const QStringList l = QString::fromStdString(noms).split(QRegularExpression("\r\n|\r|\n"), Qt::SkipEmptyParts);
    ListBoxCourbeDispo->addItems(l);
}

void TFicheExport::BoutonToutAjouterClick() {
    // Refilling first gives the full list in the manager's order, whatever had already been moved.
    // The loop then takes row 0 until none is left; takeItem gives up ownership and addItem passes
    // it to the other list.
    Remplir();
    while (ListBoxCourbeDispo->count() > 0) ListBoxCourbeAExporter->addItem(ListBoxCourbeDispo->takeItem(0));
}

void TFicheExport::BoutonRetirerToutClick() { Remplir(); }

void TFicheExport::ListBoxCourbeDispoListBoxDblClick() {
    // currentRow() is -1 when nothing is current, for instance once the list is empty.
    const int k = ListBoxCourbeDispo->currentRow();
    if (k < 0) return;
    ListBoxCourbeAExporter->addItem(ListBoxCourbeDispo->takeItem(k));
}

std::unique_ptr<QMimeData> TFicheExport::ListBoxCourbeDispoStartDrag() const { return ListBoxCourbeDispo->Donnees(); }

bool TFicheExport::ListBoxCourbeAExporterDragOver(const QMimeData* source) const {
    return ListBoxCourbeDispo->Accepte(source);
}

void TFicheExport::ListBoxCourbeAExporterDragDrop(const QMimeData* source) {
    // The dropped data only tells where the drag came from. The curve moved is the available
    // list's current one, exactly as for a double click.
    if (ListBoxCourbeAExporterDragOver(source)) ListBoxCourbeDispoListBoxDblClick();
}

bool TFicheExport::FormatCSV() const { return FormatCSV_->isChecked(); }

char TFicheExport::SeparateurDecimal() const { return DecimalPoint->isChecked() ? '.' : ','; }

char TFicheExport::SeparateurDonnees() const { return SeparateurTabulation->isChecked() ? '\t' : ';'; }

// The separators only concern TXT; for CSV they are hidden and the note about Excel takes their
// place.
void TFicheExport::bsSkinRadioGroupFormatClick() {
    const bool csv = FormatCSV();
    bsSkinGroupBoxSeparateurs->setVisible(!csv);
    LabelExcel->setVisible(csv);
    FFiltre = csv ? i18n::_("Fichiers Texte (*.csv)|*.csv") : i18n::_("Fichiers Texte (*.txt)|*.txt");
}

// Does not use the window's separator buttons, hidden in this format: the decimal sign comes from
// PiroxSeparateurDecimal() and fields are parted by ';'.
void TFicheExport::ExporteCSV(const std::string& aNomFichier, const std::string& aListeIdf) {
    ComPtr<IExport> e;
    if (ITraitement* t = TraitementGraphe()) OleCheck(t->CoExport(e.Put()));
    // Catches both cases at once: no processing service, or one that returned no export object.
    if (!e) LeveErreurNiveau1(i18n::_("Le service de traitement des courbes est absent"));
    OleCheck(e->ExportCSV(aNomFichier, static_cast<uint8_t>(PiroxSeparateurDecimal()), ';', aListeIdf));
}

void TFicheExport::BoutonValiderClick() {
    if (ListBoxCourbeAExporter->count() == 0) {
        TQuestionneur::Informe(TTypeDialogue::Erreur, i18n::_("Aucune courbe sélectionnée"));
        return;
    }
    TFicheMainBase* principale = TFicheMainBase::Instance();
    TDemandeFichier demande;
    demande.Ouvrir = false;
    demande.Titre = i18n::_("Enregistrer");
    demande.Dossier = principale ? principale->CheminDeTravail() : std::string();
    demande.Filtre = FFiltre;
    const std::string nom = TDialogueFichier::Demande(this, demande);
    // An empty name means the file dialog was cancelled; the window stays open with its lists
    // intact.
    if (nom.empty()) return;
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!courbes) LeveErreurType<EPasDeCourbe>();
    // One identifier per line, each ended by "\r\n", the last included: two curves give
    // "id1\r\nid2\r\n". The order is that of the export list.
    std::string idfs;
    for (int k = 0; k < ListBoxCourbeAExporter->count(); ++k) {
        ComPtr<ICourbe2D> c;
        OleCheck(courbes->RechercherCourbe(ListBoxCourbeAExporter->item(k)->text().toStdString(), c.Put()));
        // A name the manager no longer finds is skipped, and the other curves are still exported.
        if (!c) continue;
        TGUID g{};
        OleCheck(c->Get_IDF(&g));
        idfs += GUIDToString(g) + "\r\n";
    }
    if (FormatCSV()) {
        ExporteCSV(nom, idfs);
    } else {
        ComPtr<IExport> e;
        if (ITraitement* t = TraitementGraphe()) OleCheck(t->CoExport(e.Put()));
        if (!e) LeveErreurNiveau1(i18n::_("Le service de traitement des courbes est absent"));
        OleCheck(e->ExportTXT(nom, static_cast<uint8_t>(SeparateurDecimal()), static_cast<uint8_t>(SeparateurDonnees()),
                              idfs));
    }
    // Reached only when the export raised no error; otherwise the window stays open for another
    // try.
    accept();
}

// The result of exec() is not needed, since the file is written by BoutonValiderClick before the
// window closes.
void TFicheExport::Execute(const std::string& /*aNomSkin*/) {
    TFicheExport fiche(TFicheMainBase::Instance());
    AffecteMenuLettresGrecques(&fiche);
    fiche.Remplir();
    fiche.exec();
}
