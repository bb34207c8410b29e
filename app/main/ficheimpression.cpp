/*
 * Prints the application's sheets through one modal window. The three free functions at the end
 * gather pictures and texts for their mode and hand them to Execute(), which fills a window object
 * and runs it. The print button then leads either to the spreadsheet's own drawing or to
 * Imprimer(), which sets up the printer and has DessinePages() paint title, header, graphs or
 * picture, and text sheets in units of 1/96 inch. A PDF print needs a fixed order: file name
 * chosen, output redirected to a temporary file, pages drawn and the painter ended, then the
 * result copied to its target. The printer object lives as long as the window, so settings made in
 * the properties dialog reach the print that follows.
 */
#include "app/main/ficheimpression.h"

#include "app/graph/framegraphique2d.h"
#include "app/main/dialoguefichier.h"
#include "app/main/erreursapplication.h"
#include "app/main/fichefeuilledenote.h"
#include "app/main/fichegraphique.h"
#include "app/main/fichemainbase.h"
#include "app/main/gestionfiche.h"
#include "app/main/langue/traducteurfiches.h"
#include "app/main/managerplandetravail.h"
#include "app/main/questionneur.h"
#include "app/main/richedit.h"
#include "app/processing/fichecalcul.h"
#include "app/widgets/collage.h"
#include "core/base/erreurs/erreurs.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "core/base/texte/general.h"
#include "core/program/nomsprocessus.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString Tr(const char* t) { return QString::fromStdString(i18n::_(t)); }

// Rounds to the nearest integer; in the default rounding mode a half goes to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
int Arrondi(double v) { return static_cast<int>(std::nearbyint(v)); }

// The report's unit: a screen pixel (1/96 inch).
constexpr double PixelsParMm = 96 / 25.4;
// These heights are in the report's unit, not in printer dots: DessinePages() scales the painter
// once, and everything after that is given in 1/96 inch.
constexpr int HauteurPied = 20;
constexpr int HauteurLigneEntete = 18;
constexpr int HauteurTitre = 22;
// Between the header's last line and what the sheet prints under it.
constexpr int EcartEntete = 6;

// The size is set in pixels because the painter is already scaled to 1/96 inch; a size in points
// would be scaled by the printer's resolution a second time. 10 points give 10 * 96 / 72 = 13.3,
// so 13 pixels.
QFont Police(double points, bool gras = false) {
    QFont f("Arial");
    f.setPixelSize(Arrondi(points * 96 / 72));
    f.setBold(gras);
    return f;
}

// The video study's and the vectors' windows, printed beside the work plan when they show.
struct TFenetreImprimee {
    QImage Image;
    QRect Place; // its size, then its place in the layout
};

// Takes a picture of both kinds of window as they look now, so it has to run before anything
// changes them. The position in the table is also the number Existante() is asked for. A window
// that is missing, hidden or without surface is skipped, and the result may be empty.
std::vector<TFenetreImprimee> FenetresImprimees() {
    std::vector<TFenetreImprimee> r;
    const auto& table = TGestionFiche::Table();
    for (size_t n = 0; n < table.size(); ++n) {
        const std::string classe = table[n].NomClasse;
        if (classe != "TFicheAVI" && classe != "TFicheVecteurs") continue;
        QWidget* w = GestionFiche().Existante(static_cast<int>(n));
        if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
        // The screen position stored here is provisional: PlaceADroite() replaces it and keeps the
        // size.
        r.push_back({w->grab().toImage().convertToFormat(QImage::Format_RGB32),
                     QRect(w->mapToGlobal(QPoint(0, 0)), w->size())});
    }
    return r;
}

// The windows' pictures laid out right of the work area, one under the other, so that none hides
// another or the graphs.
void PlaceADroite(std::vector<TFenetreImprimee>& fenetres, const QRect& travail) {
    constexpr int Ecart = 10;
    // QRect::right() is the last column inside the rectangle, hence the + 1. A work area 800 wide
    // starting at 0 has right() = 799, so the windows start at 810. Without a work area they start
    // at 0, 0.
    const int x = travail.isEmpty() ? 0 : travail.right() + 1 + Ecart;
    int y = travail.isEmpty() ? 0 : travail.top();
    for (TFenetreImprimee& f : fenetres) {
        f.Place.moveTopLeft(QPoint(x, y));
        // Each window starts 10 pixels below the previous one: after one 300 high at the top, the
        // next is at 310.
        y += f.Place.height() + Ecart;
    }
}

} // namespace

QStringList TImprimantes::Noms() {
    // A replaced list is returned as it is, with no PDF entry added, and may be empty; Execute()
    // relies on that to refuse the print.
    if (Liste) return Liste();
    QStringList noms = QPrinterInfo::availablePrinterNames();
    // Removing the name first keeps a queue that bears the same name from showing twice, and
    // leaves the PDF file as the last entry.
    noms.removeAll(NomFichierPdf());
    noms << NomFichierPdf();
    return noms;
}

QString TImprimantes::NomFichierPdf() { return Tr("Fichier PDF"); }

// The name returned is not checked against Noms(); the constructor falls back on the first entry
// when the list lacks it.
QString TImprimantes::NomParDefaut() {
    if (ParDefaut) return ParDefaut();
    const QString defaut = QPrinterInfo::defaultPrinterName();
    return defaut.isEmpty() ? NomFichierPdf() : defaut;
}

// Fills the window after its construction, runs it, and returns true once it was shown, whether
// the user printed or quit. The pictures are copied into the window, and a null pointer leaves an
// empty image, which DessinePages() tests to choose what to draw.
bool TFicheImpression::Execute(const std::string& aTextFeuilleDeNote, const std::string& aTextFeuilleDeCalcul,
                               TManagerPlanDeTravail* aManagerPlanDeTravail, bool aIsTableur,
                               bool aIsImpressionUniquementVecteur, const QImage* aBitmapPDT,
                               const QImage* aBitmapVecteur, bool aUniquementFDC) {
    QStringList noms;
    try {
        noms = TImprimantes::Noms();
    } catch (...) {
        // A failure while listing the printers counts as an empty list: the user gets the warning
        // below instead of an error.
        noms.clear();
    }
    if (noms.isEmpty()) {
        TQuestionneur::Informe(TTypeDialogue::Avertissement, i18n::_("Aucune imprimante disponible"));
        return false;
    }
    TFicheImpression f;
    if (aBitmapPDT) f.FBitmapPDT = *aBitmapPDT;
    if (aBitmapVecteur) f.FBitmapVecteur = *aBitmapVecteur;
    f.FTexteNotes = aTextFeuilleDeNote;
    f.FTexteCalcul = aTextFeuilleDeCalcul;
    f.FPlan = aManagerPlanDeTravail;
    f.FTableur = aIsTableur;
    f.FVecteur = aIsImpressionUniquementVecteur;
    if (aIsTableur || aIsImpressionUniquementVecteur) {
        // Hidden boxes keep their state. The graph box stays ticked from the constructor, and that
        // is what makes DessinePages() produce the sheet of the vectors' picture.
        for (QCheckBox* c : {f.CasePlanDeTravail, f.CaseGraphique, f.CaseFDC, f.CaseFeuilleDeNote}) c->hide();
        f.BoutonImprimer->setFixedWidth(f.BoutonQuitter->sizeHint().width());
        // The grid is laid out by the spreadsheet: no orientation to choose.
        if (aIsTableur) f.GroupeOrientation->hide();
    }
    // Brings back the header stored by the last Imprimer(). Quitting the window or printing the
    // spreadsheet does not update it.
    RichEditDepuisTexte(*f.EditeurNotes, EnteteConservee);
    if (aUniquementFDC) {
        // setChecked() does not emit clicked, so the boxes' rule does not run here and the four
        // states and their disabling are set by hand.
        f.CasePlanDeTravail->setChecked(false);
        f.CaseFDC->setChecked(true);
        f.CaseGraphique->setChecked(false);
        f.CaseFeuilleDeNote->setChecked(false);
        for (QCheckBox* c : {f.CasePlanDeTravail, f.CaseGraphique, f.CaseFDC, f.CaseFeuilleDeNote}) c->setEnabled(false);
    }
    // Printing changes nothing of the document: what the graphs drawn for it notified is served
    // here, and the document stays as saved or as modified as it was.
    TFicheMainBase* m = TFicheMainBase::Instance();
    // The flag is read before the window runs and put back after the deferred messages are
    // replayed; restoring it earlier would let the replay change it for good.
    const bool sauve = m && m->fSauvegardeOk;
    f.exec();
    if (m) {
        m->RejoueMessagesDifferes();
        m->fSauvegardeOk = sauve;
    }
    return true;
}

// Builds the window in its ordinary state: portrait, one copy, graphs ticked. Execute() then
// adapts it to the mode, so nothing here may depend on the mode's fields.
TFicheImpression::TFicheImpression() {
    setObjectName("FicheImpression");
    setWindowTitle(Tr("Impression"));
    setProperty("ContexteAide", 5100);
    auto* principal = new QVBoxLayout(this);
    auto* imprimante = new QGroupBox(Tr("Imprimante"), this);
    auto* li = new QHBoxLayout(imprimante);
    ComboBoxChoixImprimante = new QComboBox(imprimante);
    ComboBoxChoixImprimante->setObjectName("ComboBoxChoixImprimante");
    ComboBoxChoixImprimante->addItems(TImprimantes::Noms());
    BoutonProprietes = new QPushButton(Tr("Propriétés..."), imprimante);
    BoutonProprietes->setObjectName("BoutonProprietes");
    li->addWidget(ComboBoxChoixImprimante, 1);
    li->addWidget(BoutonProprietes);
    principal->addWidget(imprimante);

    auto* options = new QHBoxLayout;
    auto* orientation = new QGroupBox(Tr("Orientation"), this);
    orientation->setObjectName("GroupeOrientation");
    GroupeOrientation = orientation;
    auto* lo = new QVBoxLayout(orientation);
    RadioPaysage = new QRadioButton(Tr("Paysage"), orientation);
    RadioPaysage->setObjectName("RadioPaysage");
    RadioPortrait = new QRadioButton(Tr("Portrait"), orientation);
    RadioPortrait->setObjectName("RadioPortrait");
    RadioPortrait->setChecked(true);
    lo->addWidget(RadioPaysage);
    lo->addWidget(RadioPortrait);
    options->addWidget(orientation);
    auto* quoi = new QGroupBox(Tr("Imprimer"), this);
    auto* lq = new QVBoxLayout(quoi);
    CasePlanDeTravail = new QCheckBox(Tr("Imprimer le plan de travail"), quoi);
    CasePlanDeTravail->setObjectName("CasePlanDeTravail");
    CaseGraphique = new QCheckBox(Tr("Imprimer le(s) graphique(s)"), quoi);
    CaseGraphique->setObjectName("CaseGraphique");
    CaseGraphique->setChecked(true);
    // The user cannot untick this box directly; its state changes through code, when the work plan
    // box is unticked or when the calculation sheet is printed alone.
    CaseGraphique->setEnabled(false);
    CaseFDC = new QCheckBox(Tr("Imprimer la feuille de calculs"), quoi);
    CaseFDC->setObjectName("CaseFDC");
    CaseFeuilleDeNote = new QCheckBox(Tr("Imprimer la feuille de notes"), quoi);
    CaseFeuilleDeNote->setObjectName("bsSkinCheckRadioBoxFeuilledeNote");
    for (QCheckBox* c : {CasePlanDeTravail, CaseGraphique, CaseFDC, CaseFeuilleDeNote}) {
        lq->addWidget(c);
        // clicked, unlike toggled, is not emitted by setChecked(), so the rule can tick and untick
        // boxes without calling itself. The box is captured by value to tell the rule where the
        // click came from.
        connect(c, &QCheckBox::clicked, this, [this, c] { CasePlanDeTravailClick(c); });
    }
    // The calculation sheet is offered only where the program has one.
    if (!TManagerPlanDeTravail::FabriqueEnregistree(TF_Calcul)) {
        CaseFDC->setEnabled(false);
        CaseFDC->setToolTip(Tr("Pas encore disponible dans cette version"));
    }
    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(Tr("Nb. copie(s) :"), quoi));
    SpinNbCopie = new QSpinBox(quoi);
    SpinNbCopie->setObjectName("bsSkinSpinEditNbCopie");
    // Proprietes() clamps the dialog's copy count to these same bounds; change both together.
    SpinNbCopie->setRange(1, 50);
    SpinNbCopie->setValue(1);
    copies->addWidget(SpinNbCopie);
    lq->addLayout(copies);
    options->addWidget(quoi);
    principal->addLayout(options);

    auto* entete = new QGroupBox(Tr("Configuration de l'entête"), this);
    auto* le = new QVBoxLayout(entete);
    EditeurNotes = new TEditeurTexteRiche(entete);
    EditeurNotes->setObjectName("EditeurNotes");
    QFont police("Arial");
    police.setPixelSize(14);
    EditeurNotes->setFont(police);
    le->addWidget(EditeurNotes);
    principal->addWidget(entete, 1);
    connect(EditeurNotes, &QTextEdit::textChanged, this, [this] { EnteteModifiee(); });

    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    BoutonImprimer = new QPushButton(Tr("Imprimer"), this);
    BoutonImprimer->setObjectName("BoutonImprimer");
    BoutonQuitter = new QPushButton(Tr("Quitter"), this);
    BoutonQuitter->setObjectName("BoutonQuitter");
    bas->addWidget(BoutonImprimer);
    bas->addWidget(BoutonQuitter);
    principal->addLayout(bas);
    // A print that fails says why here and leaves the window open.
    connect(BoutonImprimer, &QPushButton::clicked, this, [this] {
        ExecuteRapporte([this] {
            // The mode is read at the click, since Execute() sets it only after this constructor
            // has connected the button.
            if (FTableur)
                ImprimerTableurClick();
            else
                Imprimer();
        });
    });
    connect(BoutonQuitter, &QPushButton::clicked, this, [this] { reject(); });
    connect(BoutonProprietes, &QPushButton::clicked, this, [this] { Proprietes(); });
    // The system's default printer first.
    const int i = ComboBoxChoixImprimante->findText(TImprimantes::NomParDefaut());
    ComboBoxChoixImprimante->setCurrentIndex(i >= 0 ? i : 0);
}

TFicheImpression::~TFicheImpression() = default;

// Acts only on a printer set to PDF with a file name; otherwise fDossier stays null, and Termine()
// and the destructor do nothing. The printer is held by reference and must outlive this object.
TSortiePdf::TSortiePdf(QPrinter& imprimante) : fImprimante(imprimante) {
    if (imprimante.outputFormat() != QPrinter::PdfFormat || imprimante.outputFileName().isEmpty()) return;
    fDossier = std::make_unique<QTemporaryDir>();
    if (!fDossier->isValid()) {
        const std::string dossier = fDossier->path().toStdString();
        fDossier.reset();
        LeveErreurNiveau1(i18n::_("Impossible d'écrire le fichier : ") + dossier + " (" + std::strerror(errno) + ")");
    }
    // The target is remembered before the name is replaced. This has to happen before a painter
    // begins on the printer, because the output file is opened at that moment.
    fCible = imprimante.outputFileName();
    imprimante.setOutputFileName(fDossier->filePath("impression.pdf"));
}

TSortiePdf::~TSortiePdf() {
    // The printer gets its real target back even when the drawing raised an error, so the object
    // can serve another try. The temporary directory goes right after, with its member.
    if (fDossier) fImprimante.setOutputFileName(fCible);
}

// Call it once the painter has ended, as the trailer it looks for is written last. The whole file
// is read into memory and its last 16 bytes are searched for the trailer before the target is
// opened, so an incomplete print leaves an existing target untouched.
void TSortiePdf::Termine() {
    if (!fDossier) return;
    const std::string temporaire = fImprimante.outputFileName().toStdString();
    const std::string cible = fCible.toStdString();
    std::string pdf;
    {
        std::ifstream in(temporaire, std::ios::binary);
        // Nothing drawn, nothing to write.
        if (!in) return;
        pdf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A page written whole ends with the file's trailer.
    if (pdf.find("%%EOF", pdf.size() > 16 ? pdf.size() - 16 : 0) == std::string::npos)
        LeveErreurNiveau1(i18n::_("Impossible d'écrire le fichier : ") + temporaire);
    // The error number is a parameter because a close() made before reporting could change errno.
    auto echec = [&](int erreur) {
        LeveErreurNiveau1(i18n::_("Impossible d'écrire le fichier : ") + cible + " (" + std::strerror(erreur) + ")");
    };
    // Opens the target itself rather than renaming a file over it, so a device or a pipe can also
    // receive the print. An existing file is emptied here.
    const int fd = ::open(cible.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) echec(errno);
    // write() may take fewer bytes than asked. For 100000 bytes of which the first call takes
    // 65536, the next one starts there and asks for the remaining 34464.
    for (size_t fait = 0; fait < pdf.size();) {
        const ssize_t n = ::write(fd, pdf.data() + fait, pdf.size() - fait);
        // A call interrupted by a signal before writing anything is simply made again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so it is reported as a full device; without
            // this case the loop would never end.
            const int erreur = n < 0 ? errno : ENOSPC;
            ::close(fd);
            echec(erreur);
        }
        fait += static_cast<size_t>(n);
    }
    // A device that keeps nothing (a pipe, a terminal) cannot be synced: that is no failure.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        // Saved before close(), which may overwrite errno.
        const int erreur = errno;
        ::close(fd);
        echec(erreur);
    }
    // Some file systems report a delayed write failure only on closing, so this result counts too.
    if (::close(fd) != 0) echec(errno);
}

// Creates the printer on first use, then returns the same object, so the dialog's settings survive
// until the print. The chosen name is applied again on every call, since the user may have changed
// it in between.
QPrinter& TFicheImpression::Imprimante() {
    if (!FImprimante) FImprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString nom = ComboBoxChoixImprimante->currentText();
    if (TImprimantes::Prepare) {
        TImprimantes::Prepare(*FImprimante, nom);
    } else if (nom == TImprimantes::NomFichierPdf()) {
        FImprimante->setOutputFormat(QPrinter::PdfFormat);
    } else {
        // Needed when the same object was set to PDF by an earlier choice.
        FImprimante->setOutputFormat(QPrinter::NativeFormat);
        FImprimante->setPrinterName(nom);
    }
    return *FImprimante;
}

// Asks for a name only for the PDF entry; for a queue or a replaced printer it returns true and
// changes nothing. An empty name from the dialog means cancelled, and the printer keeps its
// settings.
bool TFicheImpression::FichierDeSortie(QPrinter& imprimante) {
    if (TImprimantes::Prepare || ComboBoxChoixImprimante->currentText() != TImprimantes::NomFichierPdf()) return true;
    TDemandeFichier demande;
    demande.Ouvrir = false;
    demande.Titre = i18n::_("Imprimer dans un fichier PDF");
    if (TFicheMainBase* m = TFicheMainBase::Instance()) demande.Dossier = m->CheminDeTravail();
    demande.Filtre = i18n::_("Fichier PDF") + " (*.pdf)|*.pdf";
    std::string nom = TDialogueFichier::Demande(this, demande);
    if (nom.empty()) return false;
    // "rapport" becomes "rapport.pdf", while "rapport.PDF" is kept, as the test ignores case.
    if (!QString::fromStdString(nom).endsWith(".pdf", Qt::CaseInsensitive)) nom += ".pdf";
    imprimante.setOutputFormat(QPrinter::PdfFormat);
    imprimante.setOutputFileName(QString::fromStdString(nom));
    return true;
}

// Keeps the header within its limit after every edit. Paragraphs are counted, not wrapped lines,
// and a paste that would bring the header to 12 paragraphs is undone as a whole.
void TFicheImpression::EnteteModifiee() {
    // undo() changes the text and so calls this method again; the flag stops that nested call.
    if (FEnteteEnCours) return;
    FEnteteEnCours = true;
    // More than 10 lines: the change is undone; the undo memory is emptied after every change.
    if (EditeurNotes->document()->blockCount() > MaxLignesEntete) EditeurNotes->undo();
    EditeurNotes->document()->clearUndoRedoStacks();
    FEnteteEnCours = false;
}

// Keeps at least one box ticked and the work plan exclusive of both text sheets. With graphs and
// notes ticked the count is 2 and the notes box stays enabled; ticking the work plan unticks notes
// and calculation and disables them. The source may be null.
void TFicheImpression::CasePlanDeTravailClick(QCheckBox* source) {
    int nombre = 0;
    if (CasePlanDeTravail->isChecked()) {
        CaseFeuilleDeNote->setChecked(false);
        CaseFDC->setChecked(false);
        nombre = 1;
    } else {
        // Leaving the work plan brings the graphs back, so the choice does not become empty.
        if (source == CasePlanDeTravail) CaseGraphique->setChecked(true);
        for (QCheckBox* c : {CaseGraphique, CaseFDC, CaseFeuilleDeNote}) nombre += c->isChecked() ? 1 : 0;
        // Unticking the last box ticks it again.
        if (nombre == 0 && source) source->setChecked(true);
    }
    CaseGraphique->setEnabled(false);
    const bool fdcPossible = TManagerPlanDeTravail::FabriqueEnregistree(TF_Calcul);
    // A box is locked when it is the only one ticked, since unticking it would leave nothing to
    // print, and also while the work plan is ticked.
    CaseFeuilleDeNote->setEnabled(!((nombre <= 1 && CaseFeuilleDeNote->isChecked()) || CasePlanDeTravail->isChecked()));
    CaseFDC->setEnabled(fdcPossible && !((nombre <= 1 && CaseFDC->isChecked()) || CasePlanDeTravail->isChecked()));
}

// Copies the window's choices to the printer, lets the dialog change them, then reads them back.
// After a cancel the window's controls keep their values.
void TFicheImpression::Proprietes() {
    QPrinter& p = Imprimante();
    p.setCopyCount(SpinNbCopie->value());
    p.setPageOrientation(RadioPaysage->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    bool ok = false;
    if (TImprimantes::Proprietes) {
        ok = TImprimantes::Proprietes(p);
    } else {
        QPageSetupDialog d(&p, this);
        ok = d.exec() == QDialog::Accepted;
    }
    raise();
    activateWindow();
    if (!ok) return;
    // The dialog may accept more copies than the spin box does: 99 becomes 50.
    SpinNbCopie->setValue(std::clamp(p.copyCount(), 1, 50));
    (p.pageLayout().orientation() == QPageLayout::Landscape ? RadioPaysage : RadioPortrait)->setChecked(true);
}

void TFicheImpression::ImprimerTableurClick() {
    if (!SourceTableur) return;
    // The header is handed over before the pages are counted, so that the source can take it into
    // account in its count.
    SourceTableur->EnteteImpression(EditeurNotes->toPlainText().toStdString());
    const int pages = SourceTableur->NombrePages();
    // The count is for one copy. Any answer other than yes stops here, with the window still open.
    if (pages >= 3) {
        QString q = Tr("Attention, l'impression nécessite %d pages.(par copie(s))");
        q.replace("%d", QString::number(pages));
        q += "\r\n" + Tr(" Voulez-vous continuer ?");
        if (TQuestionneur::Demande(TTypeDialogue::Avertissement, q.toStdString(), boutons::Oui | boutons::Non) !=
            reponse::Oui)
            return;
    }
    QPrinter& p = Imprimante();
    if (!FichierDeSortie(p)) return;
    p.setCopyCount(SpinNbCopie->value());
    // Created after the file name is set and before the source draws, or the print would go
    // straight to the target. The window stays open after a successful print, unlike in
    // Imprimer().
    TSortiePdf pdf(p);
    SourceTableur->Imprime(p, SpinNbCopie->value());
    pdf.Termine();
}

// Prepares the printer completely before drawing, since page size, margins and orientation must be
// known when the painter begins. An error on the way skips the final accept(), so the window stays
// open.
void TFicheImpression::Imprimer() {
    QPrinter& p = Imprimante();
    // Cancelling the PDF file's name leaves the window open, nothing printed.
    if (!FichierDeSortie(p)) return;
    p.setCopyCount(SpinNbCopie->value());
    // Stored before the drawing, so the header is kept even if the print fails.
    EnteteConservee = RichEditVersTexte(*EditeurNotes);
    p.setPageOrientation(RadioPaysage->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Replaces any paper size picked in the properties dialog. With margins of 10 mm, an A4
    // portrait page leaves 190 x 277 mm, about 718 x 1046 units.
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    std::string nom;
    if (TFicheMainBase* m = TFicheMainBase::Instance()) nom = m->NomFichier;
    p.setDocName(nom.empty() ? QStringLiteral("Impression Pirox") : "Impression Pirox - " + QString::fromStdString(nom));
    TSortiePdf pdf(p);
    DessinePages(p);
    // DessinePages() has ended its painter by now, so the temporary file is complete.
    pdf.Termine();
    accept();
}

// Measures the page, counts the sheets, then draws the graph sheet followed by the notes and the
// calculations. Two helpers share the work: nouvellePage() starts a sheet with title, header and
// number, and feuille() spreads a text over as many sheets as it needs.
void TFicheImpression::DessinePages(QPrinter& imprimante) {
    GraphesPlaces.clear();
    ImagePlacee = {};
    FenetresPlacees.clear();
    const bool portrait = RadioPortrait->isChecked();
    const bool plan = CasePlanDeTravail->isChecked();
    const bool graphes = CaseGraphique->isChecked();
    const bool notes = CaseFeuilleDeNote->isChecked() && !plan;
    const bool calcul = CaseFDC->isChecked() && !plan;

    QPainter g;
    if (!g.begin(&imprimante)) LeveErreurNiveau1(i18n::_("Impression impossible"));
    // At 1200 dots per inch the factor is 12.5. Page sizes come in dots and are divided by it; all
    // other coordinates go through the scaled painter.
    const double echelle = imprimante.resolution() / 96.0;
    g.scale(echelle, echelle);
    const QRectF page = imprimante.pageLayout().paintRectPixels(imprimante.resolution());
    const int largeur = static_cast<int>(page.width() / echelle);
    const int hauteurPage = static_cast<int>(page.height() / echelle);

    // Title and header: the title band grows by 18 pixels per header line, or by the height the
    // header's text takes when it is taller, so that nothing printed under it covers its last line.
    std::unique_ptr<QTextDocument> entete(EditeurNotes->document()->clone());
    // Works on a copy laid out at the page's width, so wrapped lines count in the height and the
    // editor on screen is not disturbed.
    entete->setTextWidth(largeur);
    // An empty document still has one block, so emptiness is tested on the text; otherwise an
    // empty header would take a line.
    const int lignesEntete = EditeurNotes->toPlainText().isEmpty() ? 0 : EditeurNotes->document()->blockCount();
    // A header of huge letters keeps half the page for the sheet.
    const int hauteurEntete =
        lignesEntete == 0
            ? 0
            : std::min(hauteurPage / 2, std::max(HauteurLigneEntete * lignesEntete,
                                                 static_cast<int>(std::ceil(entete->size().height()))));
    // With three header lines whose text needs no more than 54, this is 22 + 54 + 6 = 82.
    const int hauteurTitre = HauteurTitre + hauteurEntete + (lignesEntete > 0 ? EcartEntete : 0);
    // What is left for the sheet between header and footer. In portrait, 270 mm are 1020 units, so
    // without a header the band is 1020 - 22 - 20 = 978 high.
    const int hauteurBande = Arrondi((portrait ? 270 : 180) * PixelsParMm) - hauteurTitre - HauteurPied;
    QString titre = QString::fromStdString(NomApplication());
    if (TFicheMainBase* m = TFicheMainBase::Instance()) titre += " " + QString::fromStdString(m->NomFichier);
    // The date and time in the program's language.
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QLocale langue = LocaleDuProgramme();
    titre += "  -  " + langue.toString(maintenant.date(), QLocale::ShortFormat) + " " +
             langue.toString(maintenant.time(), QLocale::LongFormat);

    // Long rich texts continue on further pages: count them first.
    auto document = [&](const QString& rtfOuTexte, bool riche) {
        auto d = std::make_unique<QTextDocument>();
        if (riche) {
            QTextEdit e;
            RichEditDepuisTexte(e, rtfOuTexte.toStdString());
            // The clone has no parent, so it outlives the temporary editor that parsed the rich
            // text.
            d.reset(e.document()->clone());
        } else {
            d->setPlainText(rtfOuTexte);
        }
        d->setDocumentMargin(0);
        // The 20 are for the sheet's label and 40 stay free: a band of 978 gives text pages of
        // 918. The minimum of 40 keeps the page height positive under a tall header. feuille()
        // advances by this same height.
        d->setPageSize(QSizeF(largeur, std::max(40, hauteurBande - 20 - 40)));
        return d;
    };
    std::unique_ptr<QTextDocument> docNotes, docCalcul;
    if (notes) docNotes = document(QString::fromStdString(FTexteNotes), true);
    if (calcul) docCalcul = document(QString::fromStdString(FTexteCalcul), false);
    // The total must be known before the first sheet, as every footer shows it. Graphs, two pages
    // of notes and one of calculations make 4.
    NBFeuille = (graphes ? 1 : 0) + (docNotes ? docNotes->pageCount() : 0) + (docCalcul ? docCalcul->pageCount() : 0);
    if (plan) NBFeuille = 1;
    FeuilleActu = 0;

    bool premiere = true;
    auto nouvellePage = [&] {
        // The printer already has its first page open when the painter begins; asking for a new
        // one there would print a blank sheet.
        if (!premiere) imprimante.newPage();
        premiere = false;
        TestArretEchap();
        ++FeuilleActu;
        g.setPen(Qt::black);
        g.setFont(Police(10));
        g.drawText(QRect(0, 0, largeur, HauteurTitre), Qt::AlignLeft | Qt::AlignVCenter, titre);
        if (lignesEntete > 0) {
            // The shift and any change the header's drawing makes to the painter are undone by
            // restore(). The rectangle passed to drawContents() cuts off a header taller than its
            // allotted height.
            g.save();
            g.translate(0, HauteurTitre);
            entete->drawContents(&g, QRectF(0, 0, largeur, hauteurEntete));
            g.restore();
        }
        g.setFont(Police(10));
        g.drawText(QRect(0, hauteurPage - HauteurPied, largeur, HauteurPied), Qt::AlignRight | Qt::AlignVCenter,
                   QString::asprintf("%d/%d", FeuilleActu, NBFeuille));
    };

    // Graph sheet.
    std::vector<TFicheGraphique*> fenetres;
    QMdiArea* zone = nullptr;
    if (FPlan) {
        // The plan's visible graphs are numbered from 0, and a null ends the list.
        for (int k = 0; TFicheGraphique* f = FPlan->FicheGraphiqueVisible(k); ++k) fenetres.push_back(f);
        if (FPlan->FicheVisible(0)) zone = FPlan->FicheVisible(0)->mdiArea();
        // In the main window's stacking order, the lowest first.
        if (!fenetres.empty() && fenetres.front()->mdiArea()) {
            std::vector<TFicheGraphique*> ordre;
            for (QMdiSubWindow* w : fenetres.front()->mdiArea()->subWindowList(QMdiArea::StackingOrder))
                if (auto* gf = qobject_cast<TFicheGraphique*>(w);
                    gf && std::find(fenetres.begin(), fenetres.end(), gf) != fenetres.end())
                    ordre.push_back(gf);
            // The sorted list is used only if it holds every visible graph; otherwise the plan's
            // order stays, so no graph is lost from the print. Graphs drawn later cover earlier
            // ones, as on screen.
            if (ordre.size() == fenetres.size()) fenetres = ordre;
        }
    }
    if (!zone)
        if (TFicheMainBase* m = TFicheMainBase::Instance()) zone = m->ZoneTravail();
    if (plan || graphes) {
        nouvellePage();
        const QRect bande(0, hauteurTitre, largeur, hauteurBande);
        const QImage& image = plan && !FBitmapPDT.isNull() ? FBitmapPDT : FBitmapVecteur;
        // A ready-made picture is used for the work plan or in the vectors mode. A ticked work
        // plan without a picture goes to the other branch and has its graphs drawn.
        if ((plan && !FBitmapPDT.isNull()) || (FVecteur && !FBitmapVecteur.isNull())) {
            // Dividing by the larger ratio fits the picture in both directions and keeps its
            // proportions. 1436 x 900 in a band of 718 x 978 gives ratios 2 and 0.92, so it is
            // drawn at 718 x 450. A picture smaller than the band is enlarged.
            const double r = std::max(static_cast<double>(image.width()) / bande.width(),
                                      static_cast<double>(image.height()) / bande.height());
            ImagePlacee = QRect(0, 0, Arrondi(image.width() / r), Arrondi(image.height() / r));
            g.drawImage(ImagePlacee.translated(bande.topLeft()), image);
        } else {
            // The work area, widened to the video and vectors windows shown, laid out beside it.
            std::vector<TFenetreImprimee> autres = FenetresImprimees();
            // The frame uses the viewport's coordinates, the same as the geometry of the graph
            // windows placed in it below.
            QRect cadre = zone ? QRect(QPoint(0, 0), zone->viewport()->size()) : QRect();
            PlaceADroite(autres, cadre);
            for (const TFenetreImprimee& a : autres)
                cadre |= a.Place;
            if (cadre.width() > 0 && cadre.height() > 0) {
                const int W = bande.width() - 20;
                int H = bande.height() - 20;
                // Portrait uses only the upper half of the band, so the graphs are not stretched
                // down the page: 978 - 20 = 958, then 479.
                if (portrait) H = Arrondi(H / 2.0);
                // Maps a rectangle of the frame onto the band, with width and height scaled
                // separately, so proportions may change. With a frame of 1000 x 500, W = 698 and H
                // = 479, a graph at 500, 0 sized 500 x 250 lands at 349, 20 sized 349 x 240.
                auto place = [&](const QRect& r) {
                    return QRect(
                        Arrondi(static_cast<double>(r.left() - cadre.left()) / cadre.width() * W),
                        Arrondi(static_cast<double>(r.top() - cadre.top()) / cadre.height() * H + 20),
                        Arrondi(static_cast<double>(r.width()) / cadre.width() * W),
                        Arrondi(static_cast<double>(r.height()) / cadre.height() * H));
                };
                const TGUID neuf = CreeGuid();
                for (TFicheGraphique* f : fenetres) {
                    const QRect p = place(f->geometry());
                    GraphesPlaces.push_back(p);
                    // Drawn from its description at 1.5 times the size, off screen.
                    const QSize taille(std::max(1, Arrondi(p.width() * 1.5)),
                                       std::max(1, Arrondi(p.height() * 1.5)));
                    // The sizes have a minimum of 1, since an image with a zero side would be null
                    // and could not be painted.
                    QImage dessin(taille, QImage::Format_RGB32);
                    dessin.fill(Qt::white);
                    {
                        // A separate frame is loaded with the graph's description, so the window
                        // on screen is neither resized nor redrawn. Size and data must be set
                        // before Resize() and TraceTotal(), and the drawing made before render()
                        // copies it.
                        TFrameGraphique2D horsEcran;
                        horsEcran.setAttribute(Qt::WA_DontShowOnScreen);
                        horsEcran.resize(taille);
                        horsEcran.Set_DataXML(f->FrameGraphique2D1->Get_DataXML());
                        horsEcran.Resize();
                        horsEcran.TraceTotal();
                        horsEcran.render(&dessin);
                        // Never mistaken for a graph of the work plan when it goes.
                        horsEcran.Set_IDF(GUIDToString(neuf));
                    }
                    const QRect cible = p.translated(bande.topLeft());
                    g.drawImage(cible, dessin);
                    g.setPen(QPen(Qt::black, 1, Qt::SolidLine));
                    // Without a brush the rectangle is only an outline; a filled one would cover
                    // the picture just drawn.
                    g.setBrush(Qt::NoBrush);
                    g.drawRect(cible);
                }
                for (const TFenetreImprimee& a : autres) {
                    const QRect p = place(a.Place);
                    // Recorded relative to the band, like the graphs' places; the shift to the
                    // page is applied only for drawing.
                    FenetresPlacees.push_back(p);
                    const QRect cible = p.translated(bande.topLeft());
                    g.drawImage(cible, a.Image);
                    g.setPen(QPen(Qt::black, 1, Qt::SolidLine));
                    g.setBrush(Qt::NoBrush);
                    g.drawRect(cible);
                }
            }
        }
    }
    // The rich-text sheets, continued on as many pages as they need.
    auto feuille = [&](QTextDocument& d, const QString& libelle) {
        const double hauteur = d.pageSize().height();
        for (int k = 0; k < d.pageCount(); ++k) {
            nouvellePage();
            g.save();
            g.translate(0, hauteurTitre);
            g.setFont(Police(10));
            g.drawText(QRect(0, 0, largeur, 20), Qt::AlignLeft | Qt::AlignVCenter, libelle);
            // Moves page k of the text up to just under the label. With pages of 918, k = 1 shifts
            // by 20 - 918 = -898, so the slice from 918 to 1836 starts at 20; the rectangle given
            // to drawContents() hides the rest.
            g.translate(0, 20 - k * hauteur);
            d.drawContents(&g, QRectF(0, k * hauteur, largeur, hauteur));
            g.restore();
        }
    };
    if (docNotes) feuille(*docNotes, Tr("Feuille de note :"));
    if (docCalcul) feuille(*docCalcul, Tr("Feuille de calcul :"));
    // Ending the painter completes the output, which Termine() needs; a failure is raised here
    // rather than left unnoticed.
    if (!g.end()) LeveErreurNiveau1(i18n::_("Impression impossible"));
}

// Takes the pictures and texts before the print window opens, so that window cannot appear in
// them. Returns without a word when there is no main window, no plan, or nothing visible.
void ImprimerPlanDeTravail(bool UniquementFDC) {
    // Lets pending events, repaints among them, be served before the windows are grabbed.
    QCoreApplication::processEvents();
    TFicheMainBase* m = TFicheMainBase::Instance();
    TManagerPlanDeTravail* plan = m ? m->ManagerPlanDeTravail() : nullptr;
    if (!plan) return;
    std::vector<TFenetreImprimee> autres = FenetresImprimees();
    if (plan->NombreFicheVisible() == 0 && autres.empty()) return;
    // The picture of the work plan: its windows' widgets, never the desktop; the video and vectors
    // windows shown are laid out beside it.
    QImage image;
    QImage travail;
    QRect tout;
    if (QMdiArea* zone = m->ZoneTravail()) {
        QRect r;
        for (int k = 0; TFicheBaseSkinPlanDeTravail* f = plan->FicheVisible(k); ++k) r |= f->geometry();
        // Parts of windows that stick out of the work area are not printed.
        r &= zone->viewport()->rect();
        if (!r.isEmpty()) {
            travail = zone->viewport()->grab(r).toImage();
            // The grabbed picture starts at 0, 0 wherever the windows stood, and the other windows
            // are placed relative to it.
            tout = QRect(QPoint(0, 0), travail.size());
        }
    }
    PlaceADroite(autres, tout);
    for (const TFenetreImprimee& a : autres)
        tout |= a.Place;
    if (!tout.isEmpty()) {
        image = QImage(tout.size(), QImage::Format_RGB32);
        // Windows of different heights leave gaps between the pictures; without the fill these
        // would hold undefined pixels.
        image.fill(Qt::white);
        QPainter p(&image);
        if (!travail.isNull()) p.drawImage(0, 0, travail);
        for (const TFenetreImprimee& a : autres)
            p.drawImage(a.Place.topLeft(), a.Image);
    }
    std::string calcul, notes;
    // A dynamic_cast on null or on another type gives null, so an absent sheet just leaves its
    // text empty.
    if (auto* c = dynamic_cast<TFicheCalcul*>(plan->FournirFicheCalcul())) calcul = c->Texte();
    if (auto* n = dynamic_cast<TFicheFeuilleDeNote*>(GestionFiche().Existante(4))) notes = n->GetTexte();
    TFicheImpression::Execute(notes, calcul, plan, false, false, image.isNull() ? nullptr : &image, nullptr,
                              UniquementFDC);
}

// Passes no text or picture: the grid comes from SourceTableur when the button is pressed, and
// with none set the button does nothing.
void ImprimerTableur() {
    TFicheMainBase* m = TFicheMainBase::Instance();
    TFicheImpression::Execute({}, {}, m ? m->ManagerPlanDeTravail() : nullptr, true, false, nullptr, nullptr, false);
}

// The picture goes in as the vectors' bitmap with the vectors mode on, so DessinePages() fits it
// to the band instead of drawing the plan's graphs.
void ImprimerFicheVecteurs(const QImage& image) {
    QCoreApplication::processEvents();
    TFicheMainBase* m = TFicheMainBase::Instance();
    TFicheImpression::Execute({}, {}, m ? m->ManagerPlanDeTravail() : nullptr, false, true, nullptr, &image, false);
}
