/*
 * Brings curves from a file into the document by one of two routes, chosen in Execute from the
 * file's extension. A native document is read on a worker thread, its curve block is cut out and
 * handed to the curve manager. For other files the window lists the column names, the user drags
 * them into slots, and validating sends the pairs of row indexes to the processing library.
 * LireFichier has to run before validation, which reuses the file name, the name list and the
 * first-line flag it stored. Drops and removals both end in VerifieFrames, which keeps the shared
 * FFrameList in order. Either route ends by recomputing the spreadsheet.
 */
#include "app/main/ficheimport.h"

#include "app/graph/servicesgraphe.h"
#include "app/main/dialoguefichier.h"
#include "app/main/erreursapplication.h"
#include "app/main/ficheexport.h"
#include "app/main/fichemainbase.h"
#include "app/main/ficheparametrefonctionexterne.h"
#include "app/main/menuprincipal.h"
#include "app/main/travailfond.h"
#include "app/processing/fichetableur.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/fichiers/fichierentree.h"
#include "core/base/langue/i18n.h"
#include "core/program/configurations.h"
#include "core/program/document/fichierdocument.h"
#include "core/program/document/lecturedocument.h"
#include "core/program/repertoireprive.h"
#include "shared/courbes.h"
#include "shared/importexport.h"
#include "shared/safecall.h"
#include "shared/tableur.h"

#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Changes only the ASCII letters a to z, so the bytes of accented UTF-8 characters pass through
// untouched.
std::string Majuscules(std::string t) {
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return t;
}

// The result keeps its dot: "/a/x.csv" gives ".csv". A dot placed before the last slash belongs to
// a folder, so "/a.b/x" gives an empty text.
std::string Extension(const std::string& nom) {
    const size_t barre = nom.rfind('/');
    const size_t point = nom.rfind('.');
    if (point == std::string::npos || (barre != std::string::npos && point < barre)) return {};
    return nom.substr(point);
}

// The file opened as a reader would; a refusal raised with its reason.
void VerifieLisible(const std::string& nom) {
    // Cleared before the opening and copied right after it, so that a value left by an earlier
    // call, or set by a later one, is not reported as the reason.
    errno = 0;
    fichierentree::TFichierEntree f(nom);
    const int erreur = errno;
    if (f.Refus() == fichierentree::TRefus::Aucun) return;
    std::string texte = f.Message();
    if ((f.Refus() == fichierentree::TRefus::Illisible || f.Refus() == fichierentree::TRefus::Acces) && erreur != 0)
        texte += std::string(" (") + std::strerror(erreur) + ")";
    LeveErreurNiveau1(texte);
}

// Either returns a non-null service or raises, so callers use the result without testing it.
ComPtr<IImport> ServiceImport() {
    ITraitement* t = TraitementGraphe();
    if (!t) LeveErreurNiveau1(i18n::_("Le service de traitement des courbes est absent"));
    ComPtr<IImport> i;
    OleCheck(t->CoImport(i.Put()));
    if (!i) LeveErreurNiveau1(i18n::_("Le service de traitement des courbes est absent"));
    return i;
}

// A native document's curves added to the document. The file is read as "Ouvrir" reads it: on a
// thread of its own behind the progress window, by pieces with the values decoded into columns, up
// to the end of its curve block; Escape stops it with nothing changed. A document whose curve block
// is missing or damaged is refused before anything is added; the curves come from the text already
// read. True when they were added.
bool ImporteDocument(const std::string& nom) {
    // Checked before the thread starts, so an unreadable file raises its own reason without a
    // progress window appearing.
    VerifieLisible(nom);
    fichierdocument::TColonnesLues colonnes;
    fichierdocument::TSuiviLecture suivi;
    std::string bloc;
    bool lu = false;
    try {
        TravailEnFond(i18n::_("Importation de Courbes"), RemplaceS(i18n::_("Lecture des courbes du document %s"), nom),
                      "ImportationDocument", suivi.Arret,
                      [&suivi] {
                          // The size is copied once because the worker may change it between the
                          // test and the division. Progress is in thousandths: 1 MB read out of 4
                          // MB gives 250, and a size still at zero gives 0 instead of a division
                          // by zero.
                          const uint64_t t = suivi.Taille;
                          return t == 0 ? 0 : static_cast<int>(1000.0 * static_cast<double>(suivi.Lus) / static_cast<double>(t));
                      },
                      [&] {
                          std::string texte;
                          bool ansi = false;
                          lu = fichierdocument::LitParColonnes(nom, texte, ansi, {}, colonnes, "BLOC-COURBES", &suivi);
                          if (!lu) return;
                          // The block is copied out only when the text is recognised and its curve
                          // block undamaged; in every other case bloc stays empty, which is what
                          // the code after the thread tests.
                          const fichierdocument::TControleDocument controle =
                              fichierdocument::ControleBlocs(texte, {{"BLOC-COURBES", ""}});
                          if (controle.Reconnu && !controle.BlocEndommage("BLOC-COURBES"))
                              bloc = fichierdocument::BlocDuTexte(texte, "BLOC-COURBES");
                      });
    } catch (const EArretUtilisateur&) {
        // Stopped by the user: nothing read, nothing said.
        return false;
    }
    // A stop asked while the last piece was read is a stop too.
    if (suivi.Arret) return false;
    // Gone since it was checked: its reason.
    if (!lu) VerifieLisible(nom);
    // Covers a failed read that the second check could not explain as well as a missing or damaged
    // block. It raises before the curve manager is asked for, so the document is unchanged.
    if (bloc.empty())
        LeveErreurNiveau1(RemplaceS(i18n::_("Les courbes du document %s ne peuvent pas être lues : le fichier est endommagé."), nom));
    ComPtr<ICourbes2D> courbes = ManagerCourbes();
    if (!courbes) LeveErreurType<EPasDeCourbe>();
    // Importer takes a file name, so the block held in memory is presented to it through one.
    fichierdocument::ChargeCommeFichier(bloc, [&](const std::string& f) { OleCheck(courbes->Importer(f, "BLOC-COURBES")); });
    return true;
}

} // namespace

// ---- slots and frames

TCaseColonne::TCaseColonne(TFicheImport& fiche, TFrameImport& frame, QWidget* parent)
    : QLabel(QStringLiteral("..."), parent), FFiche(fiche), FFrame(frame) {
    // Without this Qt would not deliver drag and drop events to the label.
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(150);
}

void TCaseColonne::Vider() {
    // The negative Tag is what marks the slot as empty; the dots are only display.
    Tag = -1;
    setText(QStringLiteral("..."));
}

// The index is the column's zero-based row in the list, and it is sent unchanged to the import
// service.
void TCaseColonne::Remplir(int index, const QString& nom) {
    Tag = index;
    setText(nom);
}

void TCaseColonne::dragEnterEvent(QDragEnterEvent* e) {
    if (FFiche.AccepteColonne(e->mimeData())) e->acceptProposedAction();
    else e->ignore();
}

void TCaseColonne::dragMoveEvent(QDragMoveEvent* e) {
    if (FFiche.AccepteColonne(e->mimeData())) e->acceptProposedAction();
    else e->ignore();
}

// The mime data only proves where the drag came from; which column was dropped is read from the
// list's selection by DeposeColonne.
void TCaseColonne::dropEvent(QDropEvent* e) {
    if (!FFiche.AccepteColonne(e->mimeData())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    FFiche.DeposeColonne(*this);
}

TFrameImport::TFrameImport(TFicheImport& fiche, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    // The height must stay fixed at this constant, because RangeFrames sizes the panel by
    // multiplying it by the number of frames.
    setFixedHeight(Hauteur);
    auto* grille = new QHBoxLayout(this);
    auto* colonneO = new QVBoxLayout;
    auto* colonneA = new QVBoxLayout;
    auto* labelO = new QLabel(Tr("Ordonnée"), this);
    labelO->setObjectName("Label1");
    auto* labelA = new QLabel(Tr("Abscisse"), this);
    labelA->setObjectName("Label2");
    bsSkinStdLabelOrdonneesG = new TCaseColonne(fiche, *this, this);
    bsSkinStdLabelOrdonneesG->setObjectName("bsSkinStdLabelOrdonneesG");
    bsSkinStdLabelAbscisseG = new TCaseColonne(fiche, *this, this);
    bsSkinStdLabelAbscisseG->setObjectName("bsSkinStdLabelAbscisseG");
    colonneO->addWidget(labelO);
    colonneO->addWidget(bsSkinStdLabelOrdonneesG);
    colonneA->addWidget(labelA);
    colonneA->addWidget(bsSkinStdLabelAbscisseG);
    // Its click is connected in AjouteFrameImport, not here.
    BoutonRetirer = new QPushButton(Tr("Retirer"), this);
    BoutonRetirer->setObjectName("BoutonRetirer");
    grille->addLayout(colonneO);
    grille->addLayout(colonneA);
    grille->addWidget(BoutonRetirer, 0, Qt::AlignBottom);
}

// ---- the window

TFicheImport::TFicheImport(QWidget* parent) : TFicheBaseSkin(parent) {
    setObjectName("FicheImport");
    setWindowTitle(Tr("Import de courbes"));
    resize(620, 460);
    auto* principal = new QHBoxLayout(this);
    // Dragging copies, so a column stays in the list and can serve several curves, for instance
    // one time column as the abscissa of each.
    ListBoxCourbeDispo = TListeGlissable::DansGroupe(Tr("Courbes disponibles"), TypeColonne, Qt::CopyAction, this);
    principal->addWidget(ListBoxCourbeDispo->Groupe());

    auto* droite = new QVBoxLayout;
    ScrollFond = new QScrollArea(this);
    ScrollFond->setWidgetResizable(true);
    bsSkinPanelFond = new QWidget;
    bsSkinPanelFond->setObjectName("bsSkinPanelFond");
    auto* pile = new QVBoxLayout(bsSkinPanelFond);
    pile->setContentsMargins(0, 0, 0, 0);
    pile->setSpacing(0);
    // This stretch must remain the last item of the layout: it pushes the frames to the top, and
    // AjouteFrameImport inserts just before it.
    pile->addStretch(1);
    ScrollFond->setWidget(bsSkinPanelFond);
    droite->addWidget(ScrollFond, 1);
    droite->addLayout(RangeeValiderAnnuler(*this, BoutonValider, BoutonAnnuler, [this] { BoutonValiderClick(); }));
    principal->addLayout(droite, 1);
}

// The frames are children of bsSkinPanelFond and Qt deletes them with it; FFrameList holds plain
// pointers and owns none.
TFicheImport::~TFicheImport() = default;

// Reads 64 KB pieces until a line end appears or about 1 MB is held, so a file without line ends
// is not loaded whole. A first line "t[tab]U" gives a tab; "t;U[tab]I" and "t,U" both give ";", as
// does a file that cannot be opened.
char TFicheImport::SeparateurFichier(const std::string& aNomFichier) {
    fichierentree::TFichierEntree f(aNomFichier);
    if (f.Refus() != fichierentree::TRefus::Aucun) return ';';
    char tampon[65536];
    std::string debut;
    for (;;) {
        const ssize_t n = ::read(f.fd(), tampon, sizeof tampon);
        // A read interrupted by a signal is neither an error nor the end of the file, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        debut.append(tampon, static_cast<size_t>(n));
        if (debut.find_first_of("\r\n") != std::string::npos || debut.size() >= (1u << 20)) break;
    }
    // With no line end found, the position is npos and substr keeps the whole text.
    const std::string ligne = debut.substr(0, debut.find_first_of("\r\n"));
    return ligne.find('\t') != std::string::npos && ligne.find(';') == std::string::npos ? '\t' : ';';
}

void TFicheImport::LireFichier(const std::string& aNomFichier) {
    // Has to come first: SeparateurFichier answers ";" for an unreadable file without reporting
    // anything.
    VerifieLisible(aNomFichier);
    FSeparateur = SeparateurFichier(aNomFichier);
    ComPtr<IImport> import = ServiceImport();
    std::string noms;
    WordBool ok = WB_FALSE;
    OleCheck(import->LireEnTete(aNomFichier, static_cast<uint8_t>(FSeparateur), &noms, &ok));
    // Stored only once the header has been read successfully; the names are kept exactly as
    // received because validation sends them back.
    FNomFichierImport = aNomFichier;
    FListeDesNoms = noms;
    PremiereLigneNoms = ok != 0;
    ListBoxCourbeDispo->clear();
    // Splits on CR, LF or CR LF. An empty line still adds an empty item, which keeps rows aligned
    // with column indexes: "t", "U", "", "I" take rows 0 to 3. A final line end adds no row.
    size_t d = 0;
    while (d < noms.size()) {
        size_t f = noms.find_first_of("\r\n", d);
        if (f == std::string::npos) f = noms.size();
        ListBoxCourbeDispo->addItem(QString::fromStdString(noms.substr(d, f - d)));
        d = f;
        if (d < noms.size() && noms[d] == '\r') ++d;
        if (d < noms.size() && noms[d] == '\n') ++d;
    }
    if (ListBoxCourbeDispo->count() > 0) ListBoxCourbeDispo->setCurrentRow(0);
    AjouteFrameImport();
}

TFrameImport* TFicheImport::AjouteFrameImport() {
    auto* frame = new TFrameImport(*this, bsSkinPanelFond);
    frame->setObjectName(QStringLiteral("Frame%1").arg(FFrameList.size() + 1));
    FFrameList.push_back(frame);
    auto* pile = static_cast<QVBoxLayout*>(bsSkinPanelFond->layout());
    // The last item is the stretch, so count() - 1 places the new frame after the existing ones
    // and above the stretch.
    pile->insertWidget(pile->count() - 1, frame);
    // The panel is as wide as a pairing frame needs beside its scroll bar: no horizontal scrolling.
    ScrollFond->setMinimumWidth(std::max(ScrollFond->minimumWidth(), frame->minimumSizeHint().width() +
                                                                         ScrollFond->verticalScrollBar()->sizeHint().width() +
                                                                         2 * ScrollFond->frameWidth()));
    // The button is a child of the frame, so the connection ends with it and the captured pointer
    // is not used after the frame is deleted.
    connect(frame->BoutonRetirer, &QPushButton::clicked, this, [this, frame] { RetireColonnes(*frame); });
    RangeFrames();
    return frame;
}

// Three frames ask for 312 pixels; once the minimum exceeds the visible height, the scroll area
// shows its vertical bar.
void TFicheImport::RangeFrames() {
    bsSkinPanelFond->setMinimumHeight(static_cast<int>(FFrameList.size()) * TFrameImport::Hauteur);
}

std::unique_ptr<QMimeData> TFicheImport::ListBoxCourbeDispoStartDrag() const { return ListBoxCourbeDispo->Donnees(); }

bool TFicheImport::AccepteColonne(const QMimeData* source) const { return ListBoxCourbeDispo->Accepte(source); }

// Dropping on a filled slot replaces its column. With no current row nothing changes.
void TFicheImport::DeposeColonne(TCaseColonne& caseColonne) {
    const int k = ListBoxCourbeDispo->currentRow();
    if (k < 0) return;
    caseColonne.Remplir(k, ListBoxCourbeDispo->item(k)->text());
    VerifieFrames();
}

// The frame itself is not deleted here; VerifieFrames decides whether it stays as the free one.
void TFicheImport::RetireColonnes(TFrameImport& frame) {
    frame.bsSkinStdLabelOrdonneesG->Vider();
    frame.bsSkinStdLabelAbscisseG->Vider();
    VerifieFrames();
}

// The first pass keeps the first empty frame and drops later ones; the second adds a frame only if
// all the remaining ones are complete. A complete frame followed by two empty ones becomes one
// complete and one empty. A half-filled frame is neither empty nor complete, so it is kept and
// holds back the addition.
void TFicheImport::VerifieFrames() {
    bool videVu = false;
    for (size_t k = 0; k < FFrameList.size();) {
        TFrameImport* f = FFrameList[k];
        if (f->Vide()) {
            if (videVu) {
                // After the erase the next frame sits at index k, so the loop continues without
                // advancing.
                FFrameList.erase(FFrameList.begin() + static_cast<std::ptrdiff_t>(k));
                f->hide();
                // Deletion is deferred because this can run inside the click signal of a button
                // belonging to this very frame; hiding it takes it off the screen at once.
                f->deleteLater();
                continue;
            }
            videVu = true;
        }
        ++k;
    }
    bool complets = true;
    for (const TFrameImport* f : FFrameList)
        complets = complets && f->Complet();
    if (complets) AjouteFrameImport();
    RangeFrames();
}

// Abscissa row 0 paired with ordinate row 2 gives "0", then "2", each ended by CR LF. Incomplete
// frames are skipped, so the text is empty when no frame is complete.
std::string TFicheImport::ListeIndicesVoulus() const {
    std::string liste;
    for (const TFrameImport* f : FFrameList) {
        if (!f->Complet()) continue;
        liste += std::to_string(f->bsSkinStdLabelAbscisseG->Tag) + "\r\n";
        liste += std::to_string(f->bsSkinStdLabelOrdonneesG->Tag) + "\r\n";
    }
    return liste;
}

namespace {
// The spreadsheet's formulas computed again: those reading a name the import brought back read it.
void RecalculeTableurApresImport() {
    IEdition* e = EditionGraphe();
    ComPtr<ITableur> t;
    // With no editing service or no spreadsheet, t stays null and the function ends quietly; the
    // curves are already imported by then.
    if (e) OleCheck(e->Tableur(t.Put()));
    if (!t) return;
    // Recomputed before the window is refreshed and the graph notified, so that both find the new
    // values.
    OleCheck(t->MAJ());
    if (TFicheTableur* f = TFicheTableur::Instance()) f->Rafraichir();
    AvertirGraphe(0, 0, std::string(), 4);
}
} // namespace

// With no complete frame the window closes without importing. If the import raises, accept is not
// reached and the window keeps its pairings.
void TFicheImport::BoutonValiderClick() {
    const std::string liste = ListeIndicesVoulus();
    if (!liste.empty()) {
        ComPtr<IImport> import = ServiceImport();
        std::string courbes;
        // The last argument is the inverse of the stored flag: it is true when the first line was
        // not recognised as names.
        OleCheck(import->Import(FNomFichierImport, &courbes, FListeDesNoms, liste, WB_FALSE,
                                ToWordBool(!PremiereLigneNoms)));
        RecalculeTableurApresImport();
    }
    accept();
}

void TFicheImport::Execute(const std::string& /*aNomSkin*/) {
    TFicheMainBase* principale = TFicheMainBase::Instance();
    TDemandeFichier demande;
    demande.Ouvrir = true;
    demande.Titre = i18n::_("Importation de Courbes");
    demande.Dossier = principale ? principale->CheminDeTravail() : std::string();
    demande.Filtre = FiltreTexte();
    const std::string nom = TDialogueFichier::Demande(principale, demande);
    if (nom.empty()) return;
    // The comparison ignores case. The test for an empty suffix matters because a file without an
    // extension would otherwise equal it and be taken for a native document.
    if (!SuffixeDocument().empty() && Majuscules(Extension(nom)) == Majuscules(SuffixeDocument())) {
        // A stopped import returns false, so the spreadsheet is left alone.
        if (ImporteDocument(nom)) RecalculeTableurApresImport();
        return;
    }
    TFicheImport fiche(principale);
    // Runs before exec, so a file that cannot be read raises without the window being shown.
    fiche.LireFichier(nom);
    fiche.exec();
}

// The static flag makes further calls do nothing, so the actions are registered once per run of
// the program.
void EnregistreFichesImportExport() {
    static bool fait = false;
    if (fait) return;
    fait = true;
    TMenuPrincipal::EnregistreAction("Import1", [] { TFicheImport::Execute(std::string()); });
    TMenuPrincipal::EnregistreAction("Export1", [] { TFicheExport::Execute(std::string()); });
    EnregistreFonctionsExternes();
}
