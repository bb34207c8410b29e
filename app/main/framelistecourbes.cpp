/*
 * Builds the curve list widget, ties its events to the property windows, the spreadsheet and the
 * graph, and tells drop targets what a drag from the list designates. The drag object carries no
 * curve, just the screen point where the drag began; InfoDragDrop maps that point back and asks
 * the list of the frame held in gPrincipale what lies there. The other drop functions build on its
 * answer, so they need that frame alive and its list laid out as it was when the drag began.
 */
#include "app/main/framelistecourbes.h"

#include "app/graph/ficheproprieteconstante.h"
#include "app/graph/ficheproprietecourbe.h"
#include "app/graph/imageflicker.h"
#include "app/graph/servicesgraphe.h"
#include "app/main/listedetailcourbe.h"
#include "app/processing/fichetableur.h"
#include "app/processing/managertableur.h"
#include "core/base/langue/i18n.h"
#include "core/base/texte/fctguid.h"
#include "shared/constantes.h"
#include "shared/courbes.h"
#include "shared/tableur.h"

#include <QDrag>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Not owned: the first frame built takes the place, its destructor empties it, SetPrincipale
// overrides it.
TFrameListeCourbes* gPrincipale = nullptr;

// The formula names of the spreadsheet columns that read these curves (GUID texts), directly or
// through another column, the curves' own columns left out.
std::vector<std::string> ColonnesLectrices(const std::vector<std::string>& idfs) {
    // For a curve G the request is "XG" and "YG", each followed by CR LF. Without a document, a
    // spreadsheet or its ITableurLecteurs interface, the result is empty.
    IEdition* e = EditionGraphe();
    ComPtr<ITableur> t;
    if (e) OleCheck(e->Tableur(t.Put()));
    const ComPtr<ITableurLecteurs> l = t ? t.As<ITableurLecteurs>() : ComPtr<ITableurLecteurs>();
    if (!l) return {};
    std::string colonnes;
    for (const std::string& idf : idfs) colonnes += "X" + idf + "\r\nY" + idf + "\r\n";
    std::string lectrices;
    OleCheck(l->ColonnesLectrices(colonnes, &lectrices));
    std::vector<std::string> noms;
    // A last line without CR LF counts too: f becomes the text's size and p passes it, which ends
    // the loop.
    for (size_t p = 0; p < lectrices.size();) {
        size_t f = lectrices.find("\r\n", p);
        if (f == std::string::npos) f = lectrices.size();
        const std::string colonne = lectrices.substr(p, f - p);
        p = f + 2;
        // Dropping the X or Y prefix leaves the GUID, which is how the curves' own columns are
        // recognised. The size test comes first because substr(1) throws on an empty line.
        if (colonne.size() < 2 || std::find(idfs.begin(), idfs.end(), colonne.substr(1)) != idfs.end()) continue;
        const std::string nom = TManagerTableur::FournirNomFormuleDepuisAffichage(colonne);
        if (!nom.empty() && std::find(noms.begin(), noms.end(), nom) == noms.end()) noms.push_back(nom);
    }
    return noms;
}

const TMonDragControlObjectEx* Objet(const QMimeData* source) {
    // Null for a null source or another class of mime data, which is how drags from elsewhere are
    // told apart.
    return qobject_cast<const TMonDragControlObjectEx*>(source);
}
} // namespace

TMonDragControlObjectEx::TMonDragControlObjectEx(QWidget* controle) : Controle(controle) {
    // A format of its own so that only the program's targets take it.
    setData(Format, QByteArray());
}

TFrameListeCourbes::TFrameListeCourbes(QWidget* parent) : QWidget(parent) {
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    EditFocus = new QLineEdit(this);
    // Kept out of the layout and outside the visible area: it can hold the keyboard focus without
    // being seen.
    EditFocus->setGeometry(-20, -20, 1, 1);
    ImageFlicker1 = new TImageFlicker(this);
    disposition->addWidget(ImageFlicker1);
    fListeDetailCourbe = std::make_unique<TListeDetailCourbe>();
    fListeDetailCourbe->SetFlicker(ImageFlicker1);
    fListeDetailCourbe->SetEditFocus(EditFocus);
    fListeDetailCourbe->OnDebutDrag = [this](QPoint depart) {
        auto* objet = new TMonDragControlObjectEx(ImageFlicker1);
        objet->Depart = depart;
        auto* drag = new QDrag(ImageFlicker1);
        drag->setMimeData(objet);
        // Blocks until the drop or the cancellation, so Flicker_EndDrag follows either outcome.
        // The QDrag owns the mime object and Qt deletes the QDrag.
        drag->exec(Qt::CopyAction | Qt::MoveAction);
        fListeDetailCourbe->Flicker_EndDrag();
    };
    fListeDetailCourbe->OnProprieteCourbe = [](const std::string& idf) {
        if (TFicheProprieteCourbe* f = TFicheProprieteCourbe::Instance()) f->AfficheProporieteDe(idf);
    };
    fListeDetailCourbe->OnProprieteConstante = [](const std::string& idf) {
        if (TFicheProprieteConstante* f = TFicheProprieteConstante::Instance()) f->AfficheProporieteDe(idf);
    };
    fListeDetailCourbe->OnAvantSuppressionCourbe = [](const std::string& idf) {
        if (TFicheTableur* t = TFicheTableur::Instance()) {
            t->RetireAffichage("X" + idf);
            t->RetireAffichage("Y" + idf);
        }
    };
    fListeDetailCourbe->OnLecteursCourbes = [](const std::vector<std::string>& idfs) {
        const std::vector<std::string> noms = ColonnesLectrices(idfs);
        if (noms.empty()) return std::string();
        std::string liste;
        for (const std::string& n : noms) liste += (liste.empty() ? "" : ", ") + n;
        std::string texte = i18n::_("Colonnes du tableur qui ne pourront plus être calculées : %s");
        // Every translation must keep "%s": replace throws when find returns npos.
        texte.replace(texte.find("%s"), 2, liste);
        return texte;
    };
    fListeDetailCourbe->OnApresSuppressionCourbes = [] {
        // The formulas that read a deleted curve compile no more: their cells say so instead of
        // keeping the values they had.
        IEdition* e = EditionGraphe();
        ComPtr<ITableur> t;
        if (e) OleCheck(e->Tableur(t.Put()));
        if (!t) return;
        OleCheck(t->MAJ());
        AvertirGraphe(0, 0, std::string(), 4);
    };
    // Comes once the image, the edit and the callbacks are set, so whatever Init triggers finds
    // them.
    fListeDetailCourbe->Init();
    if (!gPrincipale) gPrincipale = this;
}

TFrameListeCourbes::~TFrameListeCourbes() {
    // A frame that does not hold the place leaves it as it is. The list goes before the image and
    // the edit it was given, which QWidget's destructor deletes later as children.
    if (gPrincipale == this) gPrincipale = nullptr;
    fListeDetailCourbe.reset();
}

TFrameListeCourbes* TFrameListeCourbes::Principale() { return gPrincipale; }
void TFrameListeCourbes::SetPrincipale(TFrameListeCourbes* f) { gPrincipale = f; }

void TFrameListeCourbes::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ImageFlicker1->Dimensionne();
    fListeDetailCourbe->Resize();
}

void InfoDragDrop(const QMimeData* Source, TInfoDragDrop& aInfo) {
    // Reset first, so that the early return leaves the empty answer and nothing from a former
    // call.
    aInfo = TInfoDragDrop{};
    const TMonDragControlObjectEx* o = Objet(Source);
    TFrameListeCourbes* f = TFrameListeCourbes::Principale();
    if (!o || !f || !o->Controle) return;
    // With the control's corner at screen point (100, 200), a start at (130, 250) gives (30, 50).
    const QPoint p = o->Controle->mapFromGlobal(o->Depart);
    f->fListeDetailCourbe->DetermineIDFDrag(p.x(), p.y(), aInfo);
}

bool DragCourbeAccepte(const QMimeData* Source, TEnsembleOnClickSur aKinds) {
    // A foreign drag yields OCS_Rien, which aKinds might contain: this test refuses it all the
    // same.
    if (!Objet(Source)) return false;
    TInfoDragDrop info;
    InfoDragDrop(Source, info);
    return DansEnsemble(aKinds, info.OnClickSur);
}

void CourbeDragDrop(const QMimeData* Source, ComPtr<ICourbe2D>& aCourbe) {
    TInfoDragDrop info;
    InfoDragDrop(Source, info);
    // Must precede the reset below, or a dragged representation would clear the caller's curve.
    if (info.OnClickSur == OCS_Representation) return;
    aCourbe = nullptr;
    if (info.OnClickSur != OCS_Courbe) return;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->RechercherCourbeParIDF(info.IDF1, aCourbe.Put()));
}

void NomObjetDrag(const QMimeData* Source, std::string& aNom) {
    aNom.clear();
    TInfoDragDrop info;
    InfoDragDrop(Source, info);
    ComPtr<ICourbe2D> c;
    if (ComPtr<ICourbes2D> m = ManagerCourbes()) OleCheck(m->RechercherCourbeParIDF(info.IDF1, c.Put()));
    if (c) {
        ComPtr<ICourbe1D> y;
        OleCheck(c->Get_Y(y.Put()));
        std::string nomY;
        OleCheck(y->Get_NomAvecIndex(&nomY));
        aNom = nomY;
        // An abscissa named t under a curve named v gives "t.v"; elsewhere on the curve the name
        // is "v" alone.
        if (info.OnClickSur == OCS_Abscisse) {
            ComPtr<ICourbe1D> x;
            OleCheck(c->Get_X(x.Put()));
            std::string nomX;
            OleCheck(x->Get_Nom(&nomX));
            aNom = nomX + "." + nomY;
        }
        return;
    }
    IEdition* e = EditionGraphe();
    ComPtr<IConstantes> k;
    if (e) OleCheck(e->Constantes(k.Put()));
    if (!k) return;
    int32_t index = -1;
    OleCheck(k->IndexParIDF(GUIDToString(info.IDF1), &index));
    // A negative index means that no constant has this identifier either, and aNom stays empty.
    if (index >= 0) OleCheck(k->Get_Nom(index, &aNom));
}
